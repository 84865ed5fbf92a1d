// The OLE objects of a drag and drop: a data object that holds formats and storage media and can
// render a format on request, an enumerator of formats, a drop source, and a drop target that
// shows the shell's drag image and hands the moments of a drag to four hooks. They know nothing
// of lists: the list derives its own data object and drop target from these to reorder columns.
//
// All of them live on the thread of the window they serve; their reference counts are plain.
#pragma once

#include "windows/win.h"

#include <vector>

class CEnumFormatEtc : public IEnumFORMATETC {
public:
    explicit CEnumFormatEtc(const std::vector<FORMATETC>& formats, int index = 0);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE Next(ULONG celt, FORMATETC* rgelt, ULONG* pceltFetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG celt) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** ppenum) override;

private:
    std::vector<FORMATETC> m_Formats;
    int m_Refs = 0;
    int m_Index = 0;
};

class CDropSource : public IDropSource {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState) override;
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD dwEffect) override;

private:
    int m_Refs = 0;
};

// Copies a storage medium as the data object hands media out and takes them in: global blocks
// and GDI objects are duplicated, streams and storages shared with a reference of their own.
void CopyStgMedium(const FORMATETC& format, const STGMEDIUM& from, STGMEDIUM& to);

class CDataObject : public IDataObject {
public:
    explicit CDataObject(CDropSource* source);
    ~CDataObject() override;

    CDataObject(const CDataObject&) = delete;
    CDataObject& operator=(const CDataObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* pformatetc, STGMEDIUM* pmedium) override;
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* pformatetc) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* pformatectIn,
                                                    FORMATETC* pformatetcOut) override;
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC* pformatetc, STGMEDIUM* pmedium,
                                      BOOL fRelease) override;
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD dwDirection,
                                            IEnumFORMATETC** ppenumFormatEtc) override;
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* pformatetc, DWORD advf, IAdviseSink* pAdvSink,
                                      DWORD* pdwConnection) override;
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD dwConnection) override;
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** ppenumAdvise) override;

    // Fills the medium of a format stored without data, each time it is asked for; dropped is
    // set when the primary mouse button is up (the data is wanted for a drop). FALSE: not
    // rendered.
    virtual BOOL RenderData(const FORMATETC& format, STGMEDIUM& medium, BOOL dropped);

private:
    CDropSource* m_Source;
    int m_Refs = 0;
    BOOL m_SwapButtons;
    std::vector<FORMATETC> m_Formats;
    std::vector<STGMEDIUM> m_Media;
};

class CDropTarget : public IDropTarget {
public:
    explicit CDropTarget(HWND target);
    ~CDropTarget() override;

    CDropTarget(const CDropTarget&) = delete;
    CDropTarget& operator=(const CDropTarget&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt,
                                        DWORD* pdwEffect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt,
                                   DWORD* pdwEffect) override;

    // Accepts a clipboard format as content in a global block, or a format as given.
    void AddSupportedFormat(CLIPFORMAT format);
    void AddSupportedFormat(const FORMATETC& format);

    // The hooks; points are in client coordinates of the target window. The effect the drag
    // enter and over hooks answer is then limited by the keys held (QueryDrop).
    virtual DWORD OnDragEnter(const FORMATETC& format, STGMEDIUM& medium, DWORD keys, POINT point);
    virtual DWORD OnDragOver(const FORMATETC& format, STGMEDIUM& medium, DWORD keys, POINT point);
    virtual BOOL OnDrop(const FORMATETC& format, STGMEDIUM& medium, DWORD effect, POINT point);
    virtual void OnDragLeave();

    // The effect a drop may have with these keys held, out of the effects allowed so far.
    BOOL QueryDrop(DWORD keys, DWORD& effect) const;

    HWND GetTargetWindow() const { return m_TargetWindow; }
    bool HasDragImageHelper() const { return m_DropHelper != nullptr; }

private:
    POINT ClientPoint(POINTL screen) const;
    void ForgetMatch();

    HWND m_TargetWindow;
    int m_Refs = 0;
    IDropTargetHelper* m_DropHelper = nullptr;
    std::vector<FORMATETC> m_Accepted;
    BOOL m_Accepting = FALSE;
    FORMATETC m_Matched{};
    STGMEDIUM m_Medium{};
};
