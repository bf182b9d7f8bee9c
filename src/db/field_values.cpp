// Values into a statement's input message and out of its output message, blobs included.
#include "db/statement_impl.h"
#include "db/win1252.h"

#include <ibase.h>

#include <algorithm>
#include <cstring>

using namespace Firebird;

namespace db {

using engine::call;
using engine::kCharsetWin1252;
using engine::util;

namespace {

// Computes 10 to the n by repeated multiplication; n of 0 or below gives 1.
std::int64_t pow10i(int n) {
    std::int64_t r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

// Raised by this layer in the engine's words: two message lines, SQL code -802 and
// isc_arith_except, so callers can test it with the same codes as an engine failure.
[[noreturn]] void truncation() {
    throw Error("arithmetic exception, numeric overflow, or string truncation\n-string right truncation",
                -802, isc_arith_except);
}

[[noreturn]] void overflow() {
    throw Error(
        "arithmetic exception, numeric overflow, or string truncation\n-numeric value is out of range", -802,
        isc_arith_except);
}

// Dates and times go through IUtil's encode and decode, so the engine's day numbers and time
// fractions never appear in this code.
ISC_DATE encDate(const Date& d) {
    return util()->encodeDate(static_cast<unsigned>(d.year), static_cast<unsigned>(d.month),
                              static_cast<unsigned>(d.day));
}
ISC_TIME encTime(const Time& t) {
    return util()->encodeTime(static_cast<unsigned>(t.hour), static_cast<unsigned>(t.minute),
                              static_cast<unsigned>(t.second), static_cast<unsigned>(t.fraction));
}
Date decDate(ISC_DATE v) {
    unsigned y, m, d;
    util()->decodeDate(v, &y, &m, &d);
    return Date{static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}
Time decTime(ISC_TIME v) {
    unsigned h, m, s, f;
    util()->decodeTime(v, &h, &m, &s, &f);
    return Time{static_cast<int>(h), static_cast<int>(m), static_cast<int>(s), static_cast<int>(f)};
}

} // namespace

// Creates a new blob in the statement's transaction and writes the value in segments of at most
// 32768 bytes, leaving the blob's id where `id` points. For example, 70000 bytes go in as 32768,
// 32768 and 4464. An empty value creates and closes a blob with no segment. Only Text values bound
// for a text blob are converted to WIN1252, and only on a WIN1252 connection.
void Statement::Impl::writeBlob(const Value& v, ISC_QUAD* id, bool text) {
    std::string data = v.asText();
    if (text && v.kind() == Value::Kind::Text && win1252Connection()) data = utf8ToWin1252(data);
    IAttachment* a = att();
    call([&](ThrowStatusWrapper* st) {
        IBlob* blob = a->createBlob(st, tx->tra, id, 0, nullptr);
        std::size_t pos = 0;
        while (pos < data.size()) {
            unsigned n = static_cast<unsigned>(std::min<std::size_t>(data.size() - pos, 32768));
            blob->putSegment(st, n, data.data() + pos);
            pos += n;
        }
        blob->close(st);
    });
}

// Each message field i takes the value in params[slotOf[i]], so a name used twice fills two fields
// from one value. A null value sets the flag to -1 and leaves the data bytes as they were.
void Statement::Impl::bind(Layout& L) {
    for (std::size_t i = 0; i < L.fields.size(); ++i) {
        const Field& f = L.fields[i];
        const Value& v = params[static_cast<std::size_t>(slotOf[i])];
        unsigned char* p = L.buffer.data() + f.offset;
        auto* nullFlag = reinterpret_cast<short*>(L.buffer.data() + f.nullOffset);
        if (v.isNull()) {
            *nullFlag = -1;
            continue;
        }
        *nullFlag = 0;
        switch (f.type) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            std::int64_t units;
            // Integer columns hold units of 10 to the -scale. For NUMERIC(9,2), scale is -2, so
            // 12.5 becomes asDecimal(2).units = 1250. A plain Int at scale 0 skips the decimal
            // conversion.
            if (f.scale == 0 && v.kind() == Value::Kind::Int)
                units = v.asInt();
            else
                units = v.asDecimal(-f.scale).units;
            // Units are checked against the storage width, so a value too large throws instead of
            // being cut short by the cast.
            if (f.type == SQL_SHORT) {
                if (units < -32768 || units > 32767) overflow();
                *reinterpret_cast<ISC_SHORT*>(p) = static_cast<ISC_SHORT>(units);
            } else if (f.type == SQL_LONG) {
                if (units < INT32_MIN || units > INT32_MAX) overflow();
                *reinterpret_cast<ISC_LONG*>(p) = static_cast<ISC_LONG>(units);
            } else {
                *reinterpret_cast<ISC_INT64*>(p) = units;
            }
            break;
        }
        case SQL_FLOAT:
            *reinterpret_cast<float*>(p) = static_cast<float>(v.asDouble());
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            *reinterpret_cast<double*>(p) = v.asDouble();
            break;
        // A VARYING slot is a 2-byte length followed by the bytes. Dates and timestamps are
        // written as ISO text, and Text is converted before the length check, so the check counts
        // bytes in the column's own character set.
        case SQL_VARYING: {
            std::string s = v.asText();
            if (v.kind() == Value::Kind::Date)
                s = v.asDate().toIso();
            else if (v.kind() == Value::Kind::Timestamp) {
                auto ts = v.asTimestamp();
                s = ts.date.toIso() + " " + ts.time.toHms();
            } else if (v.kind() == Value::Kind::Text && f.charset == kCharsetWin1252) {
                s = utf8ToWin1252(s);
            }
            // f.length is the byte length of the field; for example, 11 bytes into VARCHAR(10)
            // throws.
            if (s.size() > f.length) truncation();
            *reinterpret_cast<unsigned short*>(p) = static_cast<unsigned short>(s.size());
            std::memcpy(p + 2, s.data(), s.size());
            break;
        }
        case SQL_TEXT: {
            // Only in the layout of long texts, which keeps the statement's own types: blank-padded.
            std::string s = v.asText();
            if (v.kind() == Value::Kind::Text && f.charset == kCharsetWin1252) s = utf8ToWin1252(s);
            if (s.size() > f.length) truncation();
            std::memcpy(p, s.data(), s.size());
            std::memset(p + s.size(), ' ', f.length - s.size());
            break;
        }
        case SQL_TYPE_DATE:
            *reinterpret_cast<ISC_DATE*>(p) = encDate(v.asDate());
            break;
        case SQL_TYPE_TIME:
            *reinterpret_cast<ISC_TIME*>(p) = encTime(v.asTime());
            break;
        case SQL_TIMESTAMP: {
            auto ts = v.asTimestamp();
            auto* q = reinterpret_cast<ISC_TIMESTAMP*>(p);
            q->timestamp_date = encDate(ts.date);
            q->timestamp_time = encTime(ts.time);
            break;
        }
        // Subtype 1 marks a text blob, which may need character set conversion. Every other
        // subtype is written as asText gives it.
        case SQL_BLOB:
            writeBlob(v, reinterpret_cast<ISC_QUAD*>(p), f.subType == 1);
            break;
        case SQL_BOOLEAN:
            *reinterpret_cast<FB_BOOLEAN*>(p) = v.asInt() ? FB_TRUE : FB_FALSE;
            break;
        default:
            throw Error("Unsupported parameter type " + std::to_string(f.type), -804);
        }
    }
}

// Reads only the null flag, so a blob's content is not fetched. Without a current row it throws
// with SQL code -508.
bool Statement::Impl::isNull(std::size_t i) const {
    if (!rowValid) throw Error("No current record for fetch operation", -508);
    return *reinterpret_cast<const short*>(out.buffer.data() + out.fields[i].nullOffset) != 0;
}

Value Statement::Impl::read(std::size_t i) const {
    if (!rowValid) throw Error("No current record for fetch operation", -508);
    const Field& f = out.fields[i];
    const unsigned char* p = out.buffer.data() + f.offset;
    if (*reinterpret_cast<const short*>(out.buffer.data() + f.nullOffset)) return Value();
    switch (f.type) {
    case SQL_TEXT: {
        std::string s(reinterpret_cast<const char*>(p), f.length);
        // CHAR values arrive padded to their byte length; the blanks are not part of the value.
        s.erase(s.find_last_not_of(' ') + 1);
        return Value(f.charset == kCharsetWin1252 ? win1252ToUtf8(s) : std::move(s));
    }
    case SQL_VARYING: {
        auto len = *reinterpret_cast<const unsigned short*>(p);
        std::string s(reinterpret_cast<const char*>(p + 2), len);
        return Value(f.charset == kCharsetWin1252 ? win1252ToUtf8(s) : std::move(s));
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        std::int64_t u = f.type == SQL_SHORT  ? *reinterpret_cast<const ISC_SHORT*>(p)
                         : f.type == SQL_LONG ? *reinterpret_cast<const ISC_LONG*>(p)
                                              : *reinterpret_cast<const ISC_INT64*>(p);
        // A negative scale gives a Decimal, so stored 1250 at scale -2 reads as 12.50. A positive
        // scale multiplies instead, so 3 at scale 2 reads as 300.
        if (f.scale < 0) return Value(Decimal{u, -f.scale});
        if (f.scale > 0) return Value(static_cast<long long>(u * pow10i(f.scale)));
        return Value(static_cast<long long>(u));
    }
    case SQL_FLOAT:
        return Value(static_cast<double>(*reinterpret_cast<const float*>(p)));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return Value(*reinterpret_cast<const double*>(p));
    case SQL_TYPE_DATE:
        return Value(decDate(*reinterpret_cast<const ISC_DATE*>(p)));
    case SQL_TYPE_TIME:
        return Value(decTime(*reinterpret_cast<const ISC_TIME*>(p)));
    case SQL_TIMESTAMP: {
        auto* q = reinterpret_cast<const ISC_TIMESTAMP*>(p);
        return Value(Timestamp{decDate(q->timestamp_date), decTime(q->timestamp_time)});
    }
    case SQL_BOOLEAN:
        // A boolean reads back as the integer 1 or 0, the same form bind accepts for it.
        return Value(*reinterpret_cast<const FB_BOOLEAN*>(p) ? 1 : 0);
    case SQL_BLOB: {
        ISC_QUAD id = *reinterpret_cast<const ISC_QUAD*>(p);
        std::string data;
        IAttachment* a = att();
        call([&](ThrowStatusWrapper* st) {
            IBlob* blob = a->openBlob(st, tx->tra, &id, 0, nullptr);
            char buf[32768];
            for (;;) {
                unsigned got = 0;
                // Reads up to 32768 bytes per call and appends whatever arrived, including part of
                // a longer segment, until the blob reports no more data. Engine errors throw
                // through the status wrapper.
                int rc = blob->getSegment(st, sizeof buf, buf, &got);
                if (rc == IStatus::RESULT_NO_DATA) break;
                data.append(buf, got);
            }
            blob->close(st);
        });
        // Text blobs become Text, converted from WIN1252 on a WIN1252 connection. Every other
        // subtype becomes Bytes.
        if (f.subType == 1) return Value(win1252Connection() ? win1252ToUtf8(data) : std::move(data));
        return Value(Bytes(data.begin(), data.end()));
    }
    default:
        throw Error("Unsupported field type " + std::to_string(f.type), -804);
    }
}

} // namespace db
