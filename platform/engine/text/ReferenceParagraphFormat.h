// The engine's paragraph format (IZKRParagraphFormat): every value kept as
// given. Creatable (CLSID_ReferenceParagraphFormat) and made by the engine
// class factory; persistent, clonable, free-threaded.
//
// A new format: left and top aligned, leading 0 of type 0, left to right.
//
// Stream block: i16 version 1; i32 alignment, i32 vertical alignment; f64
// leading, i32 leading type; i32 text direction.
#pragma once

#include <mutex>

#include "engine/persist/PersistentComObject.h"
#include "engine/text/IZKRParagraphFormat.h"

ZOLT_DEFINE_GUID(CLSID_ReferenceParagraphFormat, "541E460D-46D3-4FD5-8EDD-EF815BD6F0C5");

namespace ZKR {

class ReferenceParagraphFormat final
    : public PersistentComObject<ReferenceParagraphFormat, IZKRParagraphFormat> {
public:
    // Null when memory runs out.
    static ComPtr<ReferenceParagraphFormat> Create();

    // IZKRParagraphFormat
    HRESULT SetLeading(double leading, LONG type) override;
    HRESULT get_Leading(double* leading) override;
    HRESULT get_LeadingType(LONG* type) override;
    HRESULT get_Alignment(LONG* alignment) override;
    HRESULT get_VerticalAlignment(LONG* alignment) override;
    HRESULT put_VerticalAlignment(LONG alignment) override;
    HRESULT put_Alignment(LONG alignment) override;
    HRESULT get_TextDirection(LONG* direction) override;
    HRESULT put_TextDirection(LONG direction) override;
    HRESULT Reserved12() override { return E_NOTIMPL; }
    HRESULT Reserved13() override { return E_NOTIMPL; }
    HRESULT Reserved14() override { return E_NOTIMPL; }
    HRESULT Reserved15() override { return E_NOTIMPL; }
    HRESULT Reserved16() override { return E_NOTIMPL; }
    HRESULT Reserved17() override { return E_NOTIMPL; }
    HRESULT Clone(IZKRParagraphFormat** copy) override;
    using ZKRClone::Clone;

    // IPersistStream
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;

private:
    struct State {
        LONG alignment = ZKRAlignmentLeft;
        LONG verticalAlignment = ZKRVerticalAlignmentTop;
        double leading = 0.0;
        LONG leadingType = ZKRLeadingExtra;
        LONG textDirection = ZKRTextDirectionLeftToRight;
    };

    template <class T>
    HRESULT Read(const T State::*field, T* value) const;
    template <class T>
    HRESULT Write(T State::*field, T value);

    mutable std::mutex m_mutex;
    State m_state;
};

}  // namespace ZKR
