#pragma once
// The two pickers: several lemmas for the typed word, and several same-spelled register
// entries of the declension service. Each is a panel above the table area.

#include "html/page.h"
#include "services/declension_service.h"
#include "services/http_client.h"

#include <QList>
#include <QString>
#include <QStringList>

class QFrame;

namespace velmora::app {

class MainWindow;

class HomonymPickers {
public:
    explicit HomonymPickers(MainWindow &window) : window_(window) {}

    void clear_homonym_frame();
    void clear_dictua_homonym_frame();

    void show_homonym_selection(const QStringList &lemmas, const QString &original_input);
    void show_dictua_homonym_selection(const QList<services::HomonymEntry> &homonyms, qsizetype current_idx,
                                       const QString &original_input, const services::HttpSessionPtr &session,
                                       const html::PagePtr &page);
    // A register button's action: fetches that entry's table by postback.
    void select_dictua_homonym(qsizetype idx, const QString &select_value, const QString &original_input,
                               const services::HttpSessionPtr &session, const html::PagePtr &page);

private:
    MainWindow &window_;
};

}  // namespace velmora::app
