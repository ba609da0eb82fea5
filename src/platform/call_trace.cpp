// The crash report's call trace and the type of the exception being handled: Boost.Stacktrace
// with its libbacktrace back end (function names, files and lines from the debug information)
// and the Itanium C++ ABI, which GCC and Clang follow on Linux, macOS and MinGW.
#include "platform/platform.h"

#include <boost/core/demangle.hpp>
#include <boost/stacktrace.hpp>

#include <cxxabi.h>
#include <typeinfo>

namespace velmora::platform {

QStringList call_trace()
{
    const boost::stacktrace::stacktrace here;
    QStringList trace;
    for (auto frame = here.as_vector().rbegin(); frame != here.as_vector().rend(); ++frame) {
        QString line = QString::fromStdString(frame->name());
        if (line.isEmpty())
            line = QStringLiteral("0x%1").arg(quintptr(frame->address()), 0, 16);
        const std::string file = frame->source_file();
        if (!file.empty())
            line += QStringLiteral(" at %1:%2").arg(QString::fromStdString(file)).arg(frame->source_line());
        trace << line;
    }
    return trace;
}

QString current_exception_type()
{
    const std::type_info *type = abi::__cxa_current_exception_type();
    if (!type)
        return QStringLiteral("unknown");
    return QString::fromStdString(boost::core::demangle(type->name()));
}

}  // namespace velmora::platform
