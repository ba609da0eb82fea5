// Defaults for the sanitizer runtimes, compiled into every program of a sanitizer build
// (VELMORA_SANITIZE or VELMORA_FUZZ), so that a test run needs no environment of its own.

extern "C" {

const char *__ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

// Leaks that no program of ours can free:
// - Qt 6.4 keeps the accessibility object of a widget that a screen reader event was sent for,
//   with its weak reference to the widget. Qt is built without frame pointers, so the call
//   trace ends in the reference's allocation.
// - On X11, Qt's D-Bus connection to the session (the platform theme, the accessibility bus)
//   leaves a buffer of libdbus behind when the program ends; libdbus has no frame pointers
//   either, so the trace ends in libdbus itself.
const char *__lsan_default_suppressions()
{
    return "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n"
           "leak:libdbus-1.so\n";
}

}  // extern "C"
