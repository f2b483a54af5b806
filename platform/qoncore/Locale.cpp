#include "qoncore/Locale.h"

namespace ZOLTLocale {

HINSTANCE LoadLocalizedRes(HINSTANCE /*module*/) {
    return nullptr;
}

}  // namespace ZOLTLocale
