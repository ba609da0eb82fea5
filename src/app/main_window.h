#pragma once
// The one main window: the top bar, the two picker panels, the table area (scrollbar, ruler,
// table view) and the status line. It owns the application state and the parts that act
// on it; everything runs on the GUI thread.

#include "app/app_state.h"
#include "app/dialogs.h"
#include "services/declension_service.h"
#include "services/http_client.h"
#include "services/service_config.h"

#include <QWidget>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace velmora::table {
class TableView;
class ColumnRuler;
}

namespace velmora::app {

class StatusLine;
class LookupFlow;
class HomonymPickers;
class Pronunciation;
class ClipboardWatch;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    // `dialogs` may be null: the window then shows modal message boxes. Tests pass a recorder.
    explicit MainWindow(const services::ServiceConfig &config, Dialogs *dialogs = nullptr);
    ~MainWindow() override;

    AppState &state() { return state_; }
    Dialogs &dialogs() { return *dialogs_; }
    services::HttpClient &http() { return *http_; }
    const services::DeclensionService &declension() const { return *declension_; }
    const services::ServiceConfig &config() const { return config_; }

    QLineEdit *entry() const { return entry_; }
    QPushButton *btn_clipboard() const { return btn_clipboard_; }
    QPushButton *btn_audio() const { return btn_audio_; }
    QFrame *homonym_frame() const { return homonym_frame_; }
    QFrame *dictua_homonym_frame() const { return dictua_homonym_frame_; }
    table::TableView *text() const { return text_; }
    table::ColumnRuler *header() const { return header_; }
    QScrollBar *xsb() const { return xsb_; }

    LookupFlow &flow() { return *flow_; }
    HomonymPickers &pickers() { return *pickers_; }
    Pronunciation &pronunciation() { return *pronunciation_; }
    ClipboardWatch &clipboard_watch() { return *clipboard_watch_; }

    // The status line (status_var).
    void set_status(const QString &text);
    QString status_text() const;
    // Lets the window repaint at once without handling input.
    void flush_redraws();
    // After a table was written: the window fits its content (window_fit.h).
    void follow_view_height();

    // Called once while the window is being built, after the crash report is in place.
    // Only test builds set it, to fail during start-up on purpose.
    static inline void (*startup_check)() = nullptr;

    // Opens the TLS connections to both services ahead of the first request.
    void warm_up_connections();
    void note_network_activity();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void build_top_bar();
    void build_picker_panels();
    void build_table_area();
    void build_status_line();
    void on_entry_edited();

    services::ServiceConfig config_;
    AppState state_;
    std::unique_ptr<Dialogs> owned_dialogs_;
    Dialogs *dialogs_;
    std::unique_ptr<services::HttpClient> http_;
    std::unique_ptr<services::DeclensionService> declension_;

    QLineEdit *entry_ = nullptr;
    QPushButton *btn_fetch_ = nullptr;
    QPushButton *btn_clipboard_ = nullptr;
    QPushButton *btn_audio_ = nullptr;
    QFrame *homonym_frame_ = nullptr;
    QFrame *dictua_homonym_frame_ = nullptr;
    QScrollBar *xsb_ = nullptr;
    table::ColumnRuler *header_ = nullptr;
    table::TableView *text_ = nullptr;
    QScrollBar *ysb_ = nullptr;
    StatusLine *status_ = nullptr;

    std::unique_ptr<LookupFlow> flow_;
    std::unique_ptr<HomonymPickers> pickers_;
    std::unique_ptr<Pronunciation> pronunciation_;
    std::unique_ptr<ClipboardWatch> clipboard_watch_;

    bool user_resized_ = false;
    bool adjusting_size_ = false;
    qint64 last_network_ms_ = -1;  // when a connection was last opened or used
};

}  // namespace velmora::app
