/*
 * Checks maint::Sha256 against fixed digests and the round trip of the updater's command line.
 * updaterArguments builds "@"-tagged arguments with the program's own arguments as "@R" entries.
 * parseUpdaterArguments accepts them either as separate arguments or as one blank-joined string.
 * It returns an empty result for absent, repeated, unknown or malformed parts.
 */
#include "maint/sha256.h"
#include "maint/updater_command.h"

#include <gtest/gtest.h>

TEST(Sha256, KnownDigests) {
    const struct {
        std::string text, digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        // Pieces of 37 bytes never line up with the 64-byte blocks. The empty text sends no piece
        // at all, and the million-byte text crosses many blocks.
        maint::Sha256 s;
        // Fed in uneven pieces, so that the block boundaries fall anywhere.
        for (std::size_t at = 0; at < c.text.size(); at += 37)
            s.update(std::string_view(c.text).substr(at, 37));
        EXPECT_EQ(s.hexDigest(), c.digest) << c.text.size();
    }
}

TEST(UpdaterCommand, WrittenAndReadBack) {
    const auto args = maint::updaterArguments(maint::encodeBlanks("/srv/Meu ERP/Update"),
                                              maint::encodeBlanks("/opt/Central Corvana"), "CorvanaCentral");
    // encodeBlanks turns each blank into "§", so the single-string form below can be split at
    // blanks; parsing turns "§" back into blanks.
    EXPECT_EQ(args, (std::vector<std::string>{"@F1", "@M/srv/Meu§ERP/Update", "@E/opt/Central§Corvana",
                                              "@ACorvanaCentral"}));
    for (const auto& form :
         {args, std::vector<std::string>{"@F1 @M/srv/Meu§ERP/Update @E/opt/Central§Corvana "
                                         "@ACorvanaCentral"}}) {
        const auto r = maint::parseUpdaterArguments(form, '/');
        ASSERT_TRUE(r);
        EXPECT_EQ(r->updateFolder, "/srv/Meu ERP/Update");
        EXPECT_EQ(r->programFolder, "/opt/Central Corvana");
        EXPECT_EQ(r->programName, "CorvanaCentral");
    }
    // With '\\' as the separator, a drive path and a path starting with two backslashes are both
    // accepted.
    const auto win = maint::parseUpdaterArguments({"@F1 @MC:\\ERP\\Update @E\\\\srv\\Central @AX.exe"}, '\\');
    ASSERT_TRUE(win);
    EXPECT_EQ(win->updateFolder, "C:\\ERP\\Update");
}

// The program's own arguments ride along, in order, whatever characters they hold.
TEST(UpdaterCommand, TheProgramsArgumentsRideAlong) {
    const std::vector<std::string> programa = {"--ini", "/srv/Configuração Filial/filial 2.INI", "50%", "@x"};
    const auto args = maint::updaterArguments("/u", "/e", "P", programa);
    ASSERT_EQ(args.size(), 8u);
    // Four fixed parts come first, so the program's own arguments start at index 4, each prefixed
    // "@R". A "%" inside them is written as "%25".
    EXPECT_EQ(args[4], "@R--ini");
    EXPECT_EQ(args[6], "@R50%25");
    // The settings path holds blanks, yet the joined line parses back to the same arguments, so
    // the "@R" encoding leaves no blank in them.
    std::string linha;
    for (const auto& a : args)
        linha += (linha.empty() ? "" : " ") + a;
    for (const auto& form : {args, std::vector<std::string>{linha}}) {
        const auto r = maint::parseUpdaterArguments(form, '/');
        ASSERT_TRUE(r);
        EXPECT_EQ(r->programArguments, programa);
    }
    // A "%" not followed by two hex digits is refused, whether it is cut short or followed by
    // non-hex characters.
    EXPECT_FALSE(maint::parseUpdaterArguments({"@F1 @M/u @E/e @AP @R%4"}, '/'));
    EXPECT_FALSE(maint::parseUpdaterArguments({"@F1 @M/u @E/e @AP @R%zz"}, '/'));
}

TEST(UpdaterCommand, MissingOrMalformedPartsAreRefused) {
    // In order, each of these is refused: nothing at all; one of @F, @M, @E or @A missing; a
    // version other than 1; a repeated @A; an unknown tag; an untagged word; a folder not starting
    // with the separator; an empty folder or name; and a program name that is "..", starts with
    // "..", contains a separator or contains a blank.
    const std::vector<std::string> bad[] = {
        {},
        {"@M/u @E/e @AP"},
        {"@F1 @E/e @AP"},
        {"@F1 @M/u @AP"},
        {"@F1 @M/u @E/e"},
        {"@F2 @M/u @E/e @AP"},
        {"@F1 @M/u @E/e @AP @AQ"},
        {"@F1 @M/u @E/e @AP @X1"},
        {"@F1 @M/u @E/e @AP extra"},
        {"@F1 @Mu @E/e @AP"},
        {"@F1 @M/u @E @AP"},
        {"@F1 @M/u @E/e @A"},
        {"@F1 @M/u @E/e @A.."},
        {"@F1 @M/u @E/e @A../P"},
        {"@F1 @M/u @E/e @Asub/P"},
        {"@F1 @M/u @E/e @AMeu Programa"},
    };
    // On failure, prints the first argument, or nothing for the empty case.
    for (const auto& args : bad)
        EXPECT_FALSE(maint::parseUpdaterArguments(args, '/')) << (args.empty() ? "" : args[0]);
}
