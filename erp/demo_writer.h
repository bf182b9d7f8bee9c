// The writer of the demo's rows, split by subject over demo_*.cpp, and the small helpers they share.
#pragma once

#include "db/db.h"
#include "db/inserter.h"
#include "erp/demo_data.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace erp::demo_fill {

using db::Date;
using db::Decimal;
using db::Time;
using db::Timestamp;
using db::Value;

// One prepared insert of a table, executed once per row; columns a row does not name are null.
using db::Inserter;

inline Decimal cents(long long c) {
    return Decimal{c, 2};
}
inline Decimal dec(const char* text) {
    return Decimal::fromString(text);
}
inline Date daysFrom(const Date& d, long n) {
    return Date::fromDays(d.toDays() + n);
}

// Cuts a UTF-8 text after `n` characters (column sizes count characters, not bytes).
inline std::string cutChars(const std::string& s, std::size_t n) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == n) return s.substr(0, i);
            ++chars;
        }
    }
    return s;
}

inline std::string padded(long long n, int width) {
    std::string s = std::to_string(n);
    return s.size() < static_cast<std::size_t>(width) ? std::string(width - s.size(), '0') + s : s;
}

inline const char* flag(bool b) {
    return b ? "S" : "N";
}

class DemoWriter {
public:
    DemoWriter(db::Connection& conn, int scale) : conn_(conn), scale_(scale), today_(Date::today()) {}

    void run();

private:
    // Users, their rights, their messages and the parameter row (demo_office.cpp).
    void usersAndPermissions();
    void mail();
    void parameters();
    void generators();

    // Places and people (demo_people.cpp).
    enum class Addresses { Normal, TwoBilling, None, BillingN, TwoCollection, CollectionN, WithDelivery };

    struct Person {
        int id;
        std::string name;
        std::string search;
        bool juridica = true;
        std::string document;
        std::string role = "cliente"; // cliente, empresa, vendedor
        Value region, region2;
        Value nature = demo::kNatNf;
        Value company = demo::kCompany;
        Value payment = -5;
        Value account;
        Value table = demo::kTablePadrao;
        Value plan = 1;
        Value seller = demo::kSeller1;
        int credit = 1;
        bool active = true;
        int city = 1;
        Addresses addresses = Addresses::Normal;
        int contacts = 1;
        Value note;
    };

    void places();
    void people();
    void companiesAndSellers();
    void cleanRegion();
    void problemRegion();
    void writePerson(const Person& p, const Value& regime, const char* plate = nullptr,
                     const char* commission = nullptr);
    void writeAddresses(const Person& p);
    void writeContacts(const Person& p);

    // Taxes and products (demo_products.cpp).
    void taxes();
    void products();

    // Documents and their numbering (demo_documents.cpp).
    void documentSetup();
    void numberBlocks();

    // Payments and receivables (demo_finances.cpp).
    void paymentSetup();
    void financial();

    struct Customer {
        int id, company, payment;
        std::string name;
    };

    db::Connection& conn_;
    int scale_;
    Date today_;
    int packagingProduct_ = 0;
    int addressKey_ = 0, contactKey_ = 0, financialKey_ = 0;
    std::vector<Customer> cleanCustomers_;
    std::unique_ptr<Inserter> persons_, addressRows_, contactRows_;
};

} // namespace erp::demo_fill
