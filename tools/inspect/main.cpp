// velmora-inspect: a command-line view of the program's pure core.
// Exit 0 on success, 1 with a description on stderr on failure, 2 on a usage error.

#include "inspect_command.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace velmora::inspect {

// Holds the command registry and runs one command from it. Registrar constants in the command
// files fill the registry before main starts; main then splits options from positional arguments,
// finds the command by name, checks its argument count and calls it. Commands read input through
// read_text_file and quote output through json_string. Exceptions they throw end in main as a
// message and exit code 1.
static std::vector<Command> &registry()
{
    // Being local to the function, the vector is constructed on first use, whichever file's
    // registrars run first.
    static std::vector<Command> commands;
    return commands;
}

// Names are not checked for duplicates: main would run the first one registered, and that order
// between files is not fixed.
void register_command(Command command) { registry().push_back(std::move(command)); }

QString read_text_file(const QString &path, const Options &options)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw InspectFailure(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    const QString charset = options.charset.isEmpty() ? QStringLiteral("UTF-8") : options.charset;
    QStringDecoder decoder(charset.toUtf8().constData());
    if (!decoder.isValid())
        throw InspectFailure(QStringLiteral("unknown charset: %1").arg(charset));
    return decoder.decode(bytes);
}

QString json_string(const QString &s)
{
    QString out;
    out.reserve(s.size() + 2);
    out += u'"';
    for (QChar c : s) {
        switch (c.unicode()) {
        case u'"':
            out += u"\\\"";
            break;
        case u'\\':
            out += u"\\\\";
            break;
        case u'\n':
            out += u"\\n";
            break;
        case u'\r':
            out += u"\\r";
            break;
        case u'\t':
            out += u"\\t";
            break;
        case u'\b':
            out += u"\\b";
            break;
        case u'\f':
            out += u"\\f";
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

static int usage(QTextStream &err)
{
    err << "usage: velmora-inspect COMMAND ARGS... [--charset NAME] [--root URL]\n";
    auto commands = registry();
    std::sort(commands.begin(), commands.end(), [](const Command &a, const Command &b) { return a.name < b.name; });
    for (const Command &c : commands)
        err << "  velmora-inspect " << c.name << ' ' << c.usage << '\n';
    err.flush();
    return 2;
}

}  // namespace velmora::inspect

int main(int argc, char **argv)
{
    using namespace velmora::inspect;
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);

    QStringList args = QCoreApplication::arguments().mid(1);
    Options options;
    QStringList positional;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == u"--charset" || a == u"--root") {
            if (i + 1 >= args.size())
                return usage(err);
            (a == u"--charset" ? options.charset : options.root) = args[++i];
        } else {
            positional << a;
        }
    }
    if (positional.isEmpty())
        return usage(err);
    const QString name = positional.takeFirst();
    const auto &commands = registry();
    const auto it = std::find_if(commands.begin(), commands.end(), [&](const Command &c) { return c.name == name; });
    if (it == commands.end() || positional.size() != it->arg_count)
        return usage(err);
    try {
        it->run(positional, options, out);
        out.flush();
        return 0;
    } catch (const std::exception &e) {
        out.flush();
        err << "velmora-inspect: " << QString::fromUtf8(e.what()) << '\n';
        err.flush();
        return 1;
    }
}
