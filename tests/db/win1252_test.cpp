/*
 * Checks the conversion between the program's UTF-8 text and WIN1252 bytes, first as pure
 * functions and then end to end through a database created with WIN1252 as its default set. The
 * database test writes the same rows through a UTF-8 connection and a WIN1252 connection, in both
 * batch writer modes. It then compares the raw stored bytes, cast to octets and binary blob, and
 * reads the text back through each connection. It runs once on an embedded temporary file and once
 * through a local server when one is available.
 */
#include "db/batch_writer.h"
#include "db/db.h"
#include "db/win1252.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

using namespace testsupport;

namespace {

// The characters of WIN1252's bytes 0x80 to 0x9F, and every character it has above ASCII, in byte order.
const std::string kC1 = "€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ";
// Appended to kC1 in byte order so that, character by character, it lines up with highBytes(). The
// non-breaking space and soft hyphen are written as escapes because they are invisible in source.
std::string allHighCharacters() {
    return kC1 + "\u00A0¡¢£¤¥¦§¨©ª«¬\u00AD®¯°±²³´µ¶·¸¹º»¼½¾¿ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞßàáâãäåæçèéêëìíîïð"
                 "ñòóôõö÷øùúûüýþÿ";
}

// Every byte from 0x80 to 0xFF except the five that kC1 has no character for: 128 − 5 = 123 bytes,
// aligned position by position with allHighCharacters().
std::string highBytes() {
    std::string s;
    for (int b = 0x80; b <= 0xFF; ++b)
        if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D) s += static_cast<char>(b);
    return s;
}

} // namespace

TEST(Win1252, ConvertsEveryCharacterBothWays) {
    struct Case {
        std::string utf8;
        std::string bytes;
    };
    const Case cases[] = {
        {"", ""},
        {"D'Ávila", "D'\xC1vila"},
        {"Conceição São João", "Concei\xE7\xE3o S\xE3o Jo\xE3o"},
        {"“aspas” – 10 €", "\x93"
                           "aspas\x94 \x96 10 \x80"},
        {allHighCharacters(), highBytes()},
    };
    // Each case is checked in both directions, so the mapping must be exact and reversible for
    // every character listed, the empty string included.
    for (const Case& c : cases) {
        EXPECT_EQ(db::utf8ToWin1252(c.utf8), c.bytes) << c.utf8;
        EXPECT_EQ(db::win1252ToUtf8(c.bytes), c.utf8) << c.utf8;
    }
    // Characters outside WIN1252 and byte sequences that are not complete UTF-8 must throw
    // db::Error.
    for (const std::string bad : {"日本", "\xC3", "\xE2\x82", "a\x80z", "\xF0\x9F\x98\x80"})
        EXPECT_THROW(db::utf8ToWin1252(bad), db::Error) << bad;
}

namespace {

const char* kSchema = "create table PESSOA (ID integer not null primary key, NOME varchar(60), SIGLA char(4),"
                      " OBS blob sub_type text)";

const std::vector<std::string> kNames{"Padaria D'Ávila", "Conceição & Filhos Ltda.",
                                      "João D''Arc",     "“Loja” – Ñandú ÿ",
                                      "Açaí da Praça",   "O'Brien Müller"};

// Writes the names through a connection of the given character set, by single inserts and in blocks.
void writeNames(db::Connection& c, int firstId) {
    db::Transaction tx(c);
    // Both writers share one transaction and ids alternate between them. Each name is therefore
    // stored once by the block writer and once by the per-row writer, with a SIGLA of accented
    // letters and an apostrophe and a note carrying every high character.
    db::BatchWriter blocks(tx, "PESSOA", {"ID", "NOME", "SIGLA", "OBS"}, db::BatchWriter::Mode::Blocks);
    db::BatchWriter rows(tx, "PESSOA", {"ID", "NOME", "SIGLA", "OBS"}, db::BatchWriter::Mode::PerRow);
    int id = firstId;
    for (const std::string& n : kNames) {
        blocks.add({id++, n, "ÇÃ'", n + "\n" + allHighCharacters()});
        rows.add({id++, n, "ÇÃ'", n + "\n" + allHighCharacters()});
    }
    // With six names, each call writes 2 × 6 + 1 = 13 rows, the last from firstId + 12.
    rows.add({id++, kC1, db::Value(), std::string(40000, 'x') + "çã'"}); // a blob past a VARCHAR
    // Both writers are flushed before the commit, so every row added is part of the committed
    // transaction.
    blocks.flush();
    rows.flush();
    tx.commit();
}

// The stored bytes of every row, in key order relative to the first key.
std::vector<std::string> storedBytes(db::Connection& c, int firstId) {
    db::Transaction tx(c);
    db::Statement q(tx, "select ID, cast(NOME as varchar(240) character set octets) as NOME_BYTES,"
                        " cast(SIGLA as char(4) character set octets) as SIGLA_BYTES,"
                        " cast(OBS as blob sub_type binary) as OBS_BYTES"
                        " from PESSOA where ID >= :a and ID < :b order by ID");
    // The window from firstId up to firstId + 999 holds one call's 13 rows and excludes the other
    // call's, which start 1000 higher.
    q.set("a", firstId).set("b", firstId + 1000);
    std::vector<std::string> out;
    q.open();
    while (q.fetch()) {
        // NOME and SIGLA are cast to octets and OBS to a binary blob, so what is compared is the
        // stored bytes with no character set conversion on the way out.
        const db::Bytes obs = q.field("OBS_BYTES").asBytes();
        out.push_back(q.asText("NOME_BYTES") + "|" + q.asText("SIGLA_BYTES") + "|" +
                      std::string(obs.begin(), obs.end()));
    }
    return out;
}

void sameBytesThroughBothCharacterSets(const std::string& database) {
    db::ConnectParams utf8 = localParams(database);
    // The two parameter sets differ only in the connection character set.
    db::ConnectParams win = utf8;
    win.charset = "WIN1252";
    {
        // Scoped so the creating connection is closed before the two attachments below.
        db::Connection c = db::Connection::create(utf8, "WIN1252");
        c.executeImmediate(kSchema);
    }
    db::Connection cu = db::Connection::attach(utf8);
    db::Connection cw = db::Connection::attach(win);
    writeNames(cu, 1);
    writeNames(cw, 1001);

    // Both sets read through one connection, whose character set does not change the bytes stored.
    const std::vector<std::string> viaUtf8 = storedBytes(cw, 1), viaWin = storedBytes(cw, 1001);
    // One call's 2 × 6 + 1 = 13 rows.
    ASSERT_EQ(viaUtf8.size(), 2 * kNames.size() + 1);
    ASSERT_EQ(viaWin.size(), viaUtf8.size());
    for (std::size_t i = 0; i < viaUtf8.size(); ++i) {
        // std::mismatch finds the first differing byte, so a failure reports the row and offset
        // where the two stored forms part.
        const auto [a, b] =
            std::mismatch(viaWin[i].begin(), viaWin[i].end(), viaUtf8[i].begin(), viaUtf8[i].end());
        EXPECT_TRUE(a == viaWin[i].end() && b == viaUtf8[i].end())
            << "row " << i << " differs at byte " << (a - viaWin[i].begin()) << " of " << viaWin[i].size()
            << "/" << viaUtf8[i].size();
    }
    // The stored name holds Á as the single WIN1252 byte, not as two UTF-8 bytes.
    EXPECT_EQ(viaUtf8[0].substr(0, viaUtf8[0].find('|')), "Padaria D'\xC1vila");

    // Read back through either connection, the texts are the program's UTF-8 again.
    for (db::Connection* c : {&cu, &cw}) {
        db::Transaction tx(*c);
        // Ids 1, 2, 1001 and 1002 all hold the first name, written by each writer mode through
        // each connection, so all four rows must read back alike.
        db::Statement q(tx, "select NOME, SIGLA, OBS from PESSOA where ID in (1, 1001, 2, 1002) order by ID");
        q.open();
        for (int k = 0; k < 4; ++k) {
            ASSERT_TRUE(q.fetch());
            EXPECT_EQ(q.asText("NOME"), kNames[0]);
            EXPECT_EQ(q.asText("SIGLA"), "ÇÃ'");
            EXPECT_EQ(q.asText("OBS"), kNames[0] + "\n" + allHighCharacters());
        }
    }
    // A character WIN1252 lacks is refused either way.
    for (db::Connection* c : {&cu, &cw}) {
        db::Transaction tx(*c);
        db::Statement ins(tx, "insert into PESSOA (ID, NOME) values (5000, :n)");
        ins.set("n", "日本");
        EXPECT_THROW(ins.execute(), db::Error) << c->charset();
    }
}

} // namespace

TEST(Win1252, AWin1252ConnectionStoresTheSameBytesAsAUtf8One) {
    TempDir dir;
    sameBytesThroughBothCharacterSets(dir.file("w.fdb"));
}

TEST(Win1252, AWin1252ConnectionStoresTheSameBytesThroughTheServer) {
    // Runs only when the test environment reports a local server. The file name carries the
    // process id, and the file is removed before and after the run.
    if (!serverAvailable()) GTEST_SKIP() << "local Firebird server not started (CORVANA_TEST_SERVER=1)";
    const std::string file = serverFolder() + "/win1252-" + std::to_string(getpid()) + ".fdb";
    std::filesystem::remove(file);
    sameBytesThroughBothCharacterSets("localhost:" + file);
    std::filesystem::remove(file);
}
