// Defaults for the sanitizer runtimes, compiled into every program of a sanitizer build
// (VELMORA_SANITIZE or VELMORA_FUZZ), so that a test run needs no environment of its own.

extern "C" {

const char *__ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

// A leak inside Qt that no program of ours can free: Qt 6.4 keeps the accessibility object of
// a widget that a screen reader event was sent for, with its weak reference to the widget.
// Qt is built without frame pointers, so the call trace ends in the reference's allocation.
const char *__lsan_default_suppressions() { return "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n"; }

}  // extern "C"
