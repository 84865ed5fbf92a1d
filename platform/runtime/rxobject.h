// Run-time class descriptions: every platform object knows its class, classes know their
// parent, and classes can be found (and, for other applications' classes, registered) by name.
#pragma once

#include <cstdint>
#include <string>

typedef wchar_t ACHAR;

namespace Adesk {
typedef int8_t Int8;
typedef uint8_t UInt8;
typedef int16_t Int16;
typedef uint16_t UInt16;
typedef int32_t Int32;
typedef uint32_t UInt32;
typedef int64_t Int64;
typedef uint64_t UInt64;
typedef intptr_t IntPtr;
typedef uintptr_t UIntPtr;
typedef bool Boolean;
typedef bool Bool;
constexpr bool kFalse = false;
constexpr bool kTrue = true;
}  // namespace Adesk

namespace Acad {
// Append new codes at the end: nothing stores them, but keep existing values stable.
enum ErrorStatus {
    eOk = 0,
    eNotImplementedYet,
    eNotApplicable,
    eInvalidInput,
    eAmbiguousInput,
    eAmbiguousOutput,
    eOutOfMemory,
    eBufferTooSmall,
    eInvalidOpenState,
    eEntityInInactiveLayout,
    eNullObjectId,
    eNullEntityPointer,
    eNullObjectPointer,
    eInvalidIndex,
    eOutOfRange,
    eKeyNotFound,
    eDuplicateKey,
    eInvalidKey,
    eWasErased,
    eWasNotErased,
    ePermanentlyErased,
    eWasOpenForRead,
    eWasOpenForWrite,
    eWasOpenForNotify,
    eWasNotOpenForWrite,
    eNotOpenForRead,
    eNotOpenForWrite,
    eAtMaxReaders,
    eAlreadyInDb,
    eNotInDatabase,
    eNoDatabase,
    eWrongDatabase,
    eNotThatKindOfClass,
    eCannotBeErasedByCaller,
    eCannotExplodeEntity,
    eCannotScaleNonUniformly,
    eExplodeBeforeTransform,
    eDegenerateGeometry,
    eInvalidExtents,
    eLockViolation,
    eNotInBlock,
    eInvalidDxfCode,
    eBadDxfSequence,
    eEndOfFile,
    eFileAccessErr,
    eFilerError,
    eGeneralModelingFailure,
    eNonPlanarEntity,
    eNotAnEntity,
    eInvalidInputCurve,
    eNotHandled,
    eNotImplemented,
};
}  // namespace Acad

class AcRxObject;

// Describes one class. Descriptions live for the whole process; the ones made for classes
// registered by name at run time stay in the class dictionary until the process ends.
class AcRxClass {
public:
    typedef AcRxObject* (*Constructor)();

    AcRxClass(const ACHAR* name, AcRxClass* parent, Constructor ctor = nullptr,
              const ACHAR* dxfName = nullptr, const ACHAR* appName = nullptr);

    const ACHAR* name() const { return m_name.c_str(); }
    const ACHAR* dxfName() const { return m_dxfName.c_str(); }
    const ACHAR* appName() const { return m_appName.c_str(); }
    AcRxClass* myParent() const { return m_parent; }
    bool isDerivedFrom(const AcRxClass* other) const;
    AcRxObject* create() const { return m_ctor ? m_ctor() : nullptr; }

private:
    std::wstring m_name;
    std::wstring m_dxfName;
    std::wstring m_appName;
    AcRxClass* m_parent;
    Constructor m_ctor;
};

class AcRxObject {
public:
    virtual ~AcRxObject() = default;

    static AcRxClass* desc();
    static AcRxObject* cast(const AcRxObject* inPtr) { return const_cast<AcRxObject*>(inPtr); }
    virtual AcRxClass* isA() const;
    bool isKindOf(const AcRxClass* aClass) const { return aClass && isA()->isDerivedFrom(aClass); }

    // A new object of the same class with the same data, or null where the class cannot copy.
    virtual AcRxObject* clone() const { return nullptr; }
    virtual Acad::ErrorStatus copyFrom(const AcRxObject* /*other*/) { return Acad::eNotApplicable; }
};

// Finds a class by name in the class dictionary (exact, case-sensitive as the runtime does).
AcRxClass* acrxFindClass(const ACHAR* name);

// Registers a class under a name at run time, for classes of other applications that have no
// C++ type here; the parent is looked up by name. Answers the existing class when the name is
// taken already.
AcRxClass* acrxRegisterClassByName(const ACHAR* name, const ACHAR* parentName,
                                   AcRxClass::Constructor ctor = nullptr,
                                   const ACHAR* dxfName = nullptr);

// Class declaration and definition, in the runtime's usual shape:
//   class AcDbLine : public AcDbCurve { public: ACRX_DECLARE_MEMBERS(AcDbLine); ... };
//   ACRX_DXF_DEFINE_MEMBERS(AcDbLine, AcDbCurve, L"LINE")     // in one .cpp
#define ACRX_DECLARE_MEMBERS(CLASS_NAME)                                                           \
    static AcRxClass* desc();                                                                      \
    static CLASS_NAME* cast(const AcRxObject* inPtr)                                               \
    {                                                                                              \
        return (inPtr && inPtr->isKindOf(CLASS_NAME::desc()))                                      \
                   ? static_cast<CLASS_NAME*>(const_cast<AcRxObject*>(inPtr))                      \
                   : nullptr;                                                                      \
    }                                                                                              \
    AcRxClass* isA() const override

#define ACRX_WIDEN_(x) L##x
#define ACRX_WIDEN(x) ACRX_WIDEN_(x)

#define ACRX_DEFINE_MEMBERS_IMPL(CLASS_NAME, PARENT_CLASS, CTOR, DXFNAME)                          \
    AcRxClass* CLASS_NAME::desc()                                                                  \
    {                                                                                              \
        static AcRxClass* s_desc =                                                                 \
            new AcRxClass(ACRX_WIDEN(#CLASS_NAME), PARENT_CLASS::desc(), CTOR, DXFNAME);           \
        return s_desc;                                                                             \
    }                                                                                              \
    AcRxClass* CLASS_NAME::isA() const                                                             \
    {                                                                                              \
        return CLASS_NAME::desc();                                                                 \
    }                                                                                              \
    static const AcRxClass* const s_register_##CLASS_NAME = CLASS_NAME::desc()

#define ACRX_NO_CONS_DEFINE_MEMBERS(CLASS_NAME, PARENT_CLASS)                                      \
    ACRX_DEFINE_MEMBERS_IMPL(CLASS_NAME, PARENT_CLASS, nullptr, nullptr)

#define ACRX_CONS_DEFINE_MEMBERS(CLASS_NAME, PARENT_CLASS)                                         \
    ACRX_DEFINE_MEMBERS_IMPL(                                                                      \
        CLASS_NAME, PARENT_CLASS, []() -> AcRxObject* { return new CLASS_NAME(); }, nullptr)

#define ACRX_DXF_DEFINE_MEMBERS(CLASS_NAME, PARENT_CLASS, DXFNAME)                                 \
    ACRX_DEFINE_MEMBERS_IMPL(                                                                      \
        CLASS_NAME, PARENT_CLASS, []() -> AcRxObject* { return new CLASS_NAME(); }, DXFNAME)
