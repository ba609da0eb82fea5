#pragma once
// The two pickers: the lemma picker, for a typed word that has several lemmas, and the
// register picker, for the register's same-spelled entries on the declension service. Widgets
// only: a button press is reported by a signal, and the lookup controller acts on it.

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

class Pickers : public QObject {
    Q_OBJECT
public:
    // The two panels the pickers fill.
    Pickers(QFrame *lemma_picker, QFrame *register_picker, QObject *parent = nullptr);

    void clear_lemma_picker();
    void clear_register_picker();

    // Shows the lemma picker (both pickers are emptied first).
    void show_lemma_picker(const QStringList &lemmas);
    // Shows or rebuilds the register picker, the entry `current_idx` highlighted.
    // `headword_lines`: the line of each entry seen in this run, empty for the others; a button's
    // tooltip and accessible description give it.
    void show_register_picker(const QList<pages::RegisterEntry> &register_entries, qsizetype current_idx,
                              const QStringList &headword_lines = {});

signals:
    void lemma_chosen(const QString &lemma);
    void register_entry_chosen(qsizetype idx);

private:
    QFrame *lemma_picker_;
    QFrame *register_picker_;
};

}  // namespace velmora::ui
