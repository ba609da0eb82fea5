#pragma once
// The two picker panels: several lemmas for the typed word, and several same-spelled
// register entries of the declension service. Widgets only: a button press is reported by
// a signal, and the lookup controller acts on it.

#include "pages/declension_page.h"
#include "services/declension_service.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QFrame;

namespace velmora::ui {

// A picker shows at most this many buttons; a note under them says how many there were.
inline constexpr qsizetype MAX_PICKER_BUTTONS = 100;

class HomonymPickers : public QObject {
    Q_OBJECT
public:
    HomonymPickers(QFrame *homonym_frame, QFrame *dictua_homonym_frame, QObject *parent = nullptr);

    void clear_homonym_frame();
    void clear_dictua_homonym_frame();

    // Shows the lemma picker (both panels are emptied first).
    void show_homonym_selection(const QStringList &lemmas);
    // Shows or rebuilds the register picker, the entry `current_idx` highlighted.
    // `headword_lines`: the line of each entry seen in this run, empty for the others; a button's
    // tooltip and accessible description give it.
    void show_dictua_homonym_selection(const QList<pages::RegisterEntry> &homonyms, qsizetype current_idx,
                                       const QStringList &headword_lines = {});

signals:
    void lemma_chosen(const QString &lemma);
    void register_entry_chosen(qsizetype idx);

private:
    QFrame *homonym_frame_;
    QFrame *dictua_homonym_frame_;
};

}  // namespace velmora::ui
