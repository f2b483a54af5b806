// Initialises the XML library when the platform library loads and ends it
// at unload. Xerces counts Initialize/Terminate pairs, so other pairs (the
// module's own) can live beside this one.
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLUni.hpp>

namespace {

struct XercesPlatform {
    XercesPlatform() {
        try {
            xercesc::XMLPlatformUtils::Initialize(xercesc::XMLUni::fgXercescDefaultLocale);
            initialised = true;
        } catch (...) {
            // Parsers then fail to build; nothing else depends on the library.
        }
    }
    ~XercesPlatform() {
        if (initialised)
            xercesc::XMLPlatformUtils::Terminate();
    }
    bool initialised = false;
};

const XercesPlatform g_xercesPlatform;

}  // namespace
