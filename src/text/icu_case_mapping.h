#pragma once
// Running an ICU full case mapping over a QString, with Qt's own case mapping to fall back on
// when ICU fails. to_lower_full and case_fold_full (unicode_text.h) are made of it.

#include <QString>
#include <QStringView>

#include <unicode/utypes.h>

namespace velmora::text {

// An ICU full case mapping with its locale or options given, as u_strToLower and
// u_strFoldCase are: writes at most `capacity` units to `dest`, returns the mapped length.
using IcuCaseMapping = int32_t (*)(UChar *dest, int32_t capacity, const UChar *src, int32_t length, UErrorCode *status);
// The same mapping without ICU: Qt's, which maps character by character.
using QtCaseMapping = QString (*)(QStringView s);

// `s` mapped by `map`, the buffer grown once if the result is longer than `s`. When ICU fails,
// or `s` is too long for ICU's lengths, `fallback` maps `s` instead, and a warning in
// velmora.text says why.
QString icu_case_map(QStringView s, IcuCaseMapping map, QtCaseMapping fallback);

}  // namespace velmora::text
