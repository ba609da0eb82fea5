// velmora-inspect forms FILE INPUT: which forms of the word the input is, named as the window
// names them under the headword line, one a line.

#include "inspect_command.h"

#include "html/page.h"
#include "table/declension_table.h"
#include "table/form_names.h"
#include "text/unicode_text.h"

namespace velmora::inspect {

namespace {

void run_forms(const QStringList &args, const Options &options, QTextStream &out)
{
    const html::Page page = html::Page::parse(read_text_file(args[0], options));
    // The window looks up the input field's text trimmed.
    const QString input = text::trim_spaces(args[1]);
    const table::BuiltTable built = table::build_declension_table(page, input);
    for (const QString &name : table::form_names(built, input))
        out << name << '\n';
}

const Registrar forms_command{{QStringLiteral("forms"), QStringLiteral("FILE INPUT"), 2, run_forms}};

}  // namespace

}  // namespace velmora::inspect
