#pragma once
// Finding repeated strings in a long list without a hash table.

#include <QList>
#include <QStringView>

#include <vector>

namespace velmora::text {

// For each string of `items`, the index of its first occurrence: the smallest j with
// items[j] == items[i]. items[i] repeats an earlier string exactly when the result is below i.
//
// Linear time with a small, steady cost per string however long the list: the strings' hashes
// are put in order by a radix sort, so that equal strings meet as neighbours. A hash table
// would do the same with one probe per string, but on a long list each probe is a cache miss,
// and a page of a hundred thousand distinct names took more than twice as long per name as a
// short one.
std::vector<qsizetype> first_occurrences(const QList<QStringView> &items);

// The hash that first_occurrences sorts by: qHash keyed with a number drawn at random once
// per run, so that a page cannot choose strings whose hashes collide.
std::size_t keyed_hash(QStringView s);

}  // namespace velmora::text
