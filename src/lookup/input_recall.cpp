/*
 * Moves pos_ through the stored inputs, where the position past the last one stands for the draft.
 */
#include "lookup/input_recall.h"

namespace velmora::lookup {

void InputRecall::add(const QString &input)
{
    if (!input.isEmpty() && (inputs_.isEmpty() || inputs_.last() != input))
        inputs_.append(input);
    pos_ = inputs_.size();
    draft_.clear();
}

std::optional<QString> InputRecall::older(const QString &current_text)
{
    if (pos_ == 0)
        return std::nullopt;
    // Saved only on leaving the draft, so changes typed over a recalled input are not kept.
    if (pos_ == inputs_.size())
        draft_ = current_text;
    return inputs_[--pos_];
}

std::optional<QString> InputRecall::newer()
{
    if (pos_ >= inputs_.size())
        return std::nullopt;
    ++pos_;
    return pos_ == inputs_.size() ? draft_ : inputs_[pos_];
}

}  // namespace velmora::lookup
