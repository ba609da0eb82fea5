#include "app/dialogs.h"

#include <QMessageBox>

namespace velmora::app {

void MessageBoxDialogs::show(DialogKind kind, const QString &title, const QString &message)
{
    switch (kind) {
    case DialogKind::Information: QMessageBox::information(parent_, title, message); break;
    case DialogKind::Warning: QMessageBox::warning(parent_, title, message); break;
    case DialogKind::Error: QMessageBox::critical(parent_, title, message); break;
    }
}

}  // namespace velmora::app
