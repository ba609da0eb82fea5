#pragma once
// velmora-inspect's commands register themselves here, one file per group of commands.

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <stdexcept>

namespace velmora::inspect {

// A failure to report on standard error with exit code 1.
struct InspectFailure : std::runtime_error {
    explicit InspectFailure(const QString &description) : std::runtime_error(description.toStdString()) { }
};

struct Options {
    QString charset;  // --charset NAME: how files are decoded (UTF-8 when empty)
    QString root;     // --root URL
};

struct Command {
    QString name;
    QString usage;  // the arguments, for the usage text
    int arg_count;  // exact number of positional arguments
    std::function<void(const QStringList &args, const Options &options, QTextStream &out)> run;
};

void register_command(Command command);
struct Registrar {
    explicit Registrar(Command command) { register_command(std::move(command)); }
};

// Reads a file as text: UTF-8, or the --charset given. Throws InspectFailure.
QString read_text_file(const QString &path, const Options &options);

// A JSON string literal: quotes, backslash and control characters escaped; everything
// else, non-ASCII included, written as it is.
QString json_string(const QString &s);

}  // namespace velmora::inspect
