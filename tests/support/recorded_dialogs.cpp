#include "recorded_dialogs.h"
