// The editor's value types and result codes: points, entity and selection-set names, result
// buffers.
#pragma once

#include "runtime/rxobject.h"

#include <cstdint>
#include <cstring>

typedef double ads_real;
typedef ads_real ads_point[3];
typedef ads_real ads_matrix[4][4];
typedef Adesk::Int64 ads_name[2];
typedef Adesk::Int64* ads_namep;
typedef ads_real* ads_pointp;

enum { X = 0, Y = 1, Z = 2 };

struct ads_binary {
    short clen;
    char* buf;
};

union ads_u_val {
    ads_real rreal;
    ads_real rpoint[3];
    short rint;
    ACHAR* rstring;
    Adesk::Int64 rlname[2];
    Adesk::Int32 rlong;
    Adesk::Int64 mnInt64;
    ads_binary rbinary;
    unsigned char ihandle[8];
};

struct resbuf {
    struct resbuf* rbnext;
    short restype;
    union ads_u_val resval;
};

// Result codes of editor functions.
#define RTNORM 5100
#define RTERROR (-5001)
#define RTCAN (-5002)
#define RTREJ (-5003)
#define RTFAIL (-5004)
#define RTKWORD (-5005)
#define RTINPUTTRUNCATED (-5008)

// Result buffer types.
#define RTNONE 5000
#define RTREAL 5001
#define RTPOINT 5002
#define RTSHORT 5003
#define RTANG 5004
#define RTSTR 5005
#define RTENAME 5006
#define RTPICKS 5007
#define RTORINT 5008
#define RT3DPOINT 5009
#define RTLONG 5010
#define RTVOID 5014
#define RTLB 5016
#define RTLE 5017
#define RTDOTE 5018
#define RTNIL 5019
#define RTDXF0 5020
#define RTT 5021
#define RTRESBUF 5023
#define RTMODELESS 5027
#define RTINT64 5031

// acedInitGet control bits.
#define RSG_NONULL 0x0001
#define RSG_NOZERO 0x0002
#define RSG_NONEG 0x0004
#define RSG_NOLIM 0x0008
#define RSG_GETZ 0x0010
#define RSG_DASH 0x0020
#define RSG_2D 0x0040
#define RSG_OTHER 0x0080
#define RSG_NOPMENU 0x0200

inline void ads_name_clear(ads_name name)
{
    name[0] = name[1] = 0;
}
inline bool ads_name_nil(const ads_name name)
{
    return name[0] == 0 && name[1] == 0;
}
inline bool ads_name_equal(const ads_name a, const ads_name b)
{
    return a[0] == b[0] && a[1] == b[1];
}
inline void ads_name_set(const ads_name from, ads_name to)
{
    to[0] = from[0];
    to[1] = from[1];
}
inline void ads_point_set(const ads_point from, ads_point to)
{
    std::memcpy(to, from, sizeof(ads_point));
}

// A new buffer of the given type, zeroed; free a list with acutRelRb.
struct resbuf* acutNewRb(int type);
// Frees the whole list, the strings and binary chunks it owns included.
int acutRelRb(struct resbuf* rb);
// Strings the editor hands out (as in RTSTR buffers) are freed with this.
void acutDelString(ACHAR*& string);

// acutPrintf writes to the host's command line, with the wide printf conventions of the host
// platform (see runtime/wformat.h). Answers the number of characters written.
int acutPrintf(const ACHAR* format, ...);
