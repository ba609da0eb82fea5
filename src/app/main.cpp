// Velmora Declension: Ukrainian inflection tables for Japanese-speaking learners.

#include "app/crash_report.h"
#include "app/heap_arenas.h"
#include "app/velmora_application.h"
#include "services/http_client.h"
#include "services/service_config.h"
#include "ui/main_window.h"

#ifdef VELMORA_TEST_HOOKS
#include "startup_test_hooks.h"
#endif

int main(int argc, char **argv)
{
    // Before Qt starts any thread.
    velmora::app::bound_heap_arenas();
    velmora::app::VelmoraApplication app(argc, argv);
    // The crash report is in place before anything else is built.
    velmora::app::install_exception_hook();
#ifdef VELMORA_TEST_HOOKS
    velmora::app::install_startup_test_hooks();
#endif
#ifdef VELMORA_TEST_HOOKS
    const auto config = velmora::app::startup_test_config();
#else
    const auto config = velmora::services::ServiceConfig::production();
#endif
    // The application's one HTTP client, for the lookups and the recordings alike. Made before
    // the window and so gone after it: the window's requests are aborted while their
    // network manager is still there.
    velmora::services::HttpClient http(config);
    velmora::ui::MainWindow window(http);
    velmora::app::trim_heap_when_idle(window.controller());
    window.show();
    return app.exec();
}
