// Config.ini's first line: how items split and how keys match.
#include "config_ini.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    // Raw bytes, since the line may hold GBK text that must come back undecoded.
    QByteArray line;
    const char* key;
    QByteArray value;
};

// A quote counts only at the start of an item, where it protects blanks and commas up to the
// closing quote; doubled inside, it stands for one quote. After the equals sign it is plain text,
// so Company="A B" splits at the blank and yields "A with its quote.
const Case kCases[] = {
    {"commas", "A=1,B=2", "B", "2"},
    {"blanks", "A=1  B=2", "B", "2"},
    {"blanks_around_comma", "A=1 , B=2", "B", "2"},
    {"tab_separates", "A=1\tB=2", "B", "2"},
    {"leading_blanks", "   A=1", "A", "1"},
    {"quoted_item", "\"Company=A B\",X=1", "Company", "A B"},
    {"quoted_item_then_next", "\"Company=A B\",X=1", "X", "1"},
    {"quote_after_equals_is_plain", "Company=\"A B\"", "Company", "\"A"},
    {"doubled_quote", "\"Sv\"\"r=1\"", "Sv\"r", "1"},
    {"key_case", "svrname=x", "SvrName", "x"},
    {"value_keeps_equals", "SvrName=a=b", "SvrName", "a=b"},
    {"first_duplicate_wins", "SvrName=a,SvrName=b", "SvrName", "a"},
    {"empty_items", ",,SvrName=x", "SvrName", "x"},
    {"empty_value", "SvrName=", "SvrName", ""},
    {"missing_key", "A=1", "SvrName", ""},
    {"second_line_ignored", "A=1\r\nB=2", "B", ""},
    {"lf_ends_line", "A=1\nB=2", "A", "1"},
    {"cr_ends_line", "A=1\rB=2", "B", ""},
    {"bom_dropped", "\xEF\xBB\xBF" "BookNo=7", "BookNo", "7"},
    {"gbk_value_kept", "Company=\xC9\xCF\xBA\xA3,X=1", "Company", "\xC9\xCF\xBA\xA3"},
    {"item_without_equals", "SvrName,SvrName=y", "SvrName", "y"},
    {"unclosed_quote_runs_to_end", "\"A=1,B=2", "A", "1,B=2"},
};

class ConfigLine : public ::testing::TestWithParam<Case> {};

TEST_P(ConfigLine, Value) {
    const Case& c = GetParam();
    // A missing key and an empty value both come back as empty bytes.
    EXPECT_EQ(mes::configValue(mes::parseConfigLine(c.line), c.key), c.value) << c.line.constData();
}

// The case name becomes part of the test name, so it must be unique and free of blanks and
// punctuation other than the underscore.
INSTANTIATE_TEST_SUITE_P(Vectors, ConfigLine, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigLine, ItemsOfMixedSeparators) {
    // Blanks next to a comma add no item, but two commas in a row and a comma at the end each
    // leave an empty one.
    EXPECT_EQ(mes::parseConfigLine("A=1, B=2 C=3,,D=4,"),
              (QList<QByteArray>{"A=1", "B=2", "C=3", "", "D=4", ""}));
}

TEST(ConfigBook, DriverDefaultsToSqliteAndRelativeFileLiesInHome) {
    const mes::RecBook old = mes::readBook("BookNo=1,SvrName=srv,SvrDB=mes.db,SvrUser=sa,SvrPass=x");
    EXPECT_EQ(old.SvrDriver, "QSQLITE");
    const auto s = mes::connectionSettings(old, "/srv/home");
    EXPECT_EQ(s.driver, "QSQLITE");
    EXPECT_EQ(s.database, "/srv/home/mes.db");

    // The driver name is upper-cased, the port is split off the server name at the colon, and the
    // database name is not joined to the home directory as the SQLite file is.
    const auto pg = mes::connectionSettings(
        mes::readBook("SvrDriver=qpsql,SvrName=db.local:5433,SvrDB=mes,SvrUser=u,SvrPass=p"), "/x");
    EXPECT_EQ(pg.driver, "QPSQL");
    EXPECT_EQ(pg.host, "db.local");
    EXPECT_EQ(pg.port, 5433);
    EXPECT_EQ(pg.database, "mes");
    EXPECT_EQ(pg.password, "p");
}

TEST(ConfigBook, MissingOrEmptyFileIsAnError) {
    mes::RecBook book;
    QString error;
    EXPECT_FALSE(mes::loadBook("/nonexistent/Config.ini", &book, &error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
