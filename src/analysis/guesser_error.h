#pragma once

#include <QString>

namespace velmora::analysis {

// Why a dictionary could not be opened, in English.
struct GuesserError {
    QString description;
};

}  // namespace velmora::analysis
