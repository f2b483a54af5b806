/*
 * Converts single colours between sRGB and Lab in double precision through Little CMS. Both public
 * functions go through Run, which checks the intent and asks a process-wide cache for the
 * transform that fits the direction and settings. The cache builds a transform when a combination
 * is first requested and hands it out without locking afterwards.
 */
#include "engine/color/LabTransforms.h"

#include <lcms2.h>

#include <atomic>
#include <mutex>

namespace ZKR::ColorModel {

namespace {

constexpr int c_Intents = 4;
constexpr int c_Qualities = 3;

// Transforms are built on first use and kept for the life of the process.
// Double-precision transforms keep no pixel cache, so one transform serves
// every thread at once.
class TransformCache {
public:
    static TransformCache& Instance() {
        static TransformCache cache;
        return cache;
    }

    cmsHTRANSFORM Get(bool toLab, const ConversionSettings& settings) {
        // An unknown quality falls back to Normal instead of failing: 7 becomes 0, which keeps the
        // index inside the table.
        const int quality = settings.quality >= 0 && settings.quality < c_Qualities
                                ? int(settings.quality)
                                : int(zoltZKRColorQualityNormal);
        std::atomic<cmsHTRANSFORM>& slot =
            m_slots[toLab][settings.intent][settings.blackPointCompensation][quality];
        // Acquire pairs with the release store below, so a thread that sees the handle also sees
        // the completed transform behind it.
        if (cmsHTRANSFORM t = slot.load(std::memory_order_acquire))
            return t;
        std::lock_guard<std::mutex> lock(m_mutex);
        // Another thread may have built this transform while we waited. The mutex already orders
        // the two, so a relaxed load is enough.
        if (cmsHTRANSFORM t = slot.load(std::memory_order_relaxed))
            return t;
        cmsUInt32Number flags = cmsFLAGS_NOCACHE;
        if (settings.blackPointCompensation)
            flags |= cmsFLAGS_BLACKPOINTCOMPENSATION;
        if (quality == zoltZKRColorQualityHigh)
            flags |= cmsFLAGS_HIGHRESPRECALC;
        if (quality == zoltZKRColorQualityLow)
            flags |= cmsFLAGS_LOWRESPRECALC;
        if (!m_srgb || !m_lab)
            return nullptr;
        cmsHTRANSFORM t = toLab ? cmsCreateTransform(m_srgb, TYPE_RGB_DBL, m_lab, TYPE_Lab_DBL,
                                                     cmsUInt32Number(settings.intent), flags)
                                : cmsCreateTransform(m_lab, TYPE_Lab_DBL, m_srgb, TYPE_RGB_DBL,
                                                     cmsUInt32Number(settings.intent), flags);
        // If creation failed, t is null and the slot still reads as empty, so the next request
        // tries again.
        slot.store(t, std::memory_order_release);
        return t;
    }

private:
    TransformCache() : m_srgb(cmsCreate_sRGBProfile()), m_lab(cmsCreateLab4Profile(nullptr)) {}
    ~TransformCache() {
        for (auto& direction : m_slots)
            for (auto& intent : direction)
                for (auto& bpc : intent)
                    for (auto& slot : bpc)
                        if (cmsHTRANSFORM t = slot.load())
                            cmsDeleteTransform(t);
        if (m_srgb)
            cmsCloseProfile(m_srgb);
        if (m_lab)
            cmsCloseProfile(m_lab);
    }

    std::mutex m_mutex;
    cmsHPROFILE m_srgb;
    cmsHPROFILE m_lab;
    // Indexed by direction (1 is towards Lab), intent, black point compensation and quality: 2 * 4
    // * 2 * 3 = 48 slots, all null at first.
    std::atomic<cmsHTRANSFORM> m_slots[2][c_Intents][2][c_Qualities]{};
};

HRESULT Run(bool toLab, const double in[3], double out[3], const ConversionSettings& settings) {
    // Must come before Get, which uses the intent as an array index without checking it.
    if (settings.intent < 0 || settings.intent >= c_Intents)
        return E_INVALIDARG;
    cmsHTRANSFORM t = TransformCache::Instance().Get(toLab, settings);
    if (!t)
        return E_FAIL;
    cmsDoTransform(t, in, out, 1);
    return S_OK;
}

}  // namespace

HRESULT TransformRgbToLab(const double rgb[3], double lab[3], const ConversionSettings& settings) {
    return Run(true, rgb, lab, settings);
}

HRESULT TransformLabToRgb(const double lab[3], double rgb[3], const ConversionSettings& settings) {
    return Run(false, lab, rgb, settings);
}

}  // namespace ZKR::ColorModel
