#include "app/velmora_application.h"

#include "app/app_identity.h"
#include "app/app_log.h"

#include "app/resource_icon_engine.h"
#include "platform/platform.h"

#include <QEvent>
#include <QIcon>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>
#include <QWidget>

#include <cstdio>
#include <exception>

namespace velmora::app {

VelmoraApplication::VelmoraApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    auto *termination = new platform::TerminationSignals(this);
    connect(termination, &platform::TerminationSignals::received, this, [] { QCoreApplication::exit(0); });
    setApplicationName(QString::fromUtf8(APP_NAME));
    setApplicationVersion(QString::fromUtf8(APP_VERSION));
    // Docks and Wayland compositors match the windows to the desktop entry by this name.
    setDesktopFileName(QString::fromUtf8(APP_ID));
    load_qt_translations();
    set_icon_after_first_frame();
}

void VelmoraApplication::load_qt_translations()
{
    // The window is Japanese whatever the desktop's language, so Qt's own texts are too: the
    // message boxes' buttons and the entry's, the table's and the scrollbars' context menus.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto *translator = new QTranslator(this);
    if (translator->load(QStringLiteral("qtbase_ja"), folder)) {
        installTranslator(translator);
        return;
    }
    delete translator;
    qCWarning(app_log,
              "Qt's Japanese translations (qtbase_ja.qm, Debian's qt6-translations-l10n) are not in %s:"
              " Qt's own buttons and menus stay in English",
              qUtf8Printable(folder));
}

namespace {

// Watches the application's events until the first paint of a window, then gives the
// application its icon at low priority: after the frame has been flushed and after whatever
// that event loop pass had already queued.
class FirstFrameIcon : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
            QCoreApplication::instance()->removeEventFilter(this);
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::LowEventPriority);
        }
        return false;
    }

protected:
    void customEvent(QEvent *) override
    {
        QGuiApplication::setWindowIcon(VelmoraApplication::application_icon());
        deleteLater();
    }
};

}  // namespace

void VelmoraApplication::set_icon_after_first_frame() { installEventFilter(new FirstFrameIcon(this)); }

QIcon VelmoraApplication::application_icon()
{
    return QIcon(new ResourceIconEngine(
        QStringLiteral(":/icons/%1x%1/") + QString::fromUtf8(APP_ID) + QStringLiteral(".png"), {48, 128, 256}));
}

bool VelmoraApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "velmora-declension: unhandled failure in an event handler: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "velmora-declension: unhandled failure in an event handler\n");
    }
    std::fflush(stderr);
    // False reports the event as unhandled; the exception must not travel on through Qt's own
    // code.
    return false;
}

}  // namespace velmora::app
