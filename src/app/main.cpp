// Velmora Declension: Ukrainian inflection tables for Japanese-speaking learners.

#include "app/main_window.h"
#include "app/velmora_application.h"
#include "services/service_config.h"

#ifdef VELMORA_TEST_HOOKS
#include "startup_test_hooks.h"
#endif

int main(int argc, char **argv)
{
    // Qt needs the application object before any widget, and it must outlive the window.
    velmora::app::VelmoraApplication app(argc, argv);
#ifdef VELMORA_TEST_HOOKS
    // Comes before the window is built, since MainWindow's constructor already calls startup_check
    // when one is set.
    velmora::app::install_startup_test_hooks();
#endif
#ifdef VELMORA_TEST_HOOKS
    const auto config = velmora::app::startup_test_config();
#else
    const auto config = velmora::services::ServiceConfig::production();
#endif
    velmora::app::MainWindow window(config);
    window.show();
    return app.exec();
}
