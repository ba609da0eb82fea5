#pragma once

#include "services/service_config.h"

namespace velmora::app {

// Services on this machine's loopback at a port where nothing listens: a test run of the
// program never reaches outside.
services::ServiceConfig startup_test_config();

// Test build only: lets a test make the start-up fail on purpose and answer the crash dialog.
//   VELMORA_TEST_STARTUP_FAILURE=N   start-up throws a std::runtime_error whose message is N characters
//   VELMORA_TEST_NESTED=1            ...thrown while another failure is being handled (nested)
//   VELMORA_TEST_NO_DIALOG=1         the crash dialog cannot be shown
//   VELMORA_TEST_QUIT=1              the program ends right after its window's first frame
// The crash dialog is a real message box that closes itself; its title and text are printed
// to standard output between "DIALOG-BEGIN" and "DIALOG-END" lines.
void install_startup_test_hooks();

}  // namespace velmora::app
