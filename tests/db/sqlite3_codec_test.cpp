/*
 * Checks that SQLite databases enciphered page by page keep a fixed file format, never fall back
 * to clear text and survive rollback and crashes. Tests of the codec functions pin the key
 * derivation and keystream; the rest work through SQLite3OvexConnection or raw handles and then
 * look at the stored bytes, at what a client without the key sees, or at a freshly opened
 * connection. The usual path is to fill a table, keep its rows as one text, disturb the file and
 * compare. Connections are mostly confined to inner blocks or reopened, so that the checks see the
 * disk and not a page cache.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "db_test_util.h"
#include "sqlite3_codec.h"
#include "sqlite3conn.h"

namespace {

using dbtest::TempDir;

// The texts below, the expected words in the first test and the hexadecimal argument given to the
// Python decipherer are all derived from these seven bytes. A change here must be carried through
// to each of them.
const std::string kKey7 = "Vormind";
// The same seven bytes as two hexadecimal numbers, least significant first.
const std::string kKey21 = "0x6d726f56 0x00646e69";
// Eight numbers of ten characters with seven spaces between them make 8 * 10 + 7 = 87 bytes, just
// as two numbers make 21. These are the derived cipher words themselves, the ones
// DerivationAndKeystreamAreFixed expects from the short key.
const std::string kKey87 =
    "0x5dd0302d 0x3cc05dcd 0x7980bb99 0x5b1a6041 0xb634c081 0xe72a7b6f 0xf4adbd59 0x02e0f721";

// Fills a keyed or plain database with rows the tests can recognise.
void fill(SQLite3OvexConnection& c, int rows) {
  // A fatal assertion needs a function returning void and leaves this helper alone, so the calling
  // test runs on after a failure here.
  ASSERT_TRUE(c.execCommand("CREATE TABLE words (id INTEGER PRIMARY KEY, form TEXT, note TEXT)"))
      << c.getLocalError();
  ASSERT_TRUE(c.beginTransaction());
  for (int i = 1; i <= rows; ++i) {
    // The precision of 150 repeats the character, so each note is a run of 150 x. The rows then
    // spread over several pages, and the run is easy to search for in raw file bytes.
    ASSERT_TRUE(c.execCommand("INSERT INTO words (form, note) VALUES ('amo" + std::to_string(i) +
                              "', printf('%.*c', 150, 'x'))"));
  }
  ASSERT_TRUE(c.commitTransaction());
}

// Every row of `words` as one text, or the failure.
std::string readAll(SQLite3OvexConnection& c) {
  if (!c.execSelect("SELECT id, form, note FROM words ORDER BY id")) return "FAILED";
  std::string all;
  // An empty table skips the loop and gives an empty text, which stays distinct from "FAILED".
  bool more = c.hasRow();
  while (more) {
    int id = 0;
    std::string form, note;
    if (!c.accessTuple(0, id) || !c.accessTuple(1, form) || !c.accessTuple(2, note)) return "FAILED";
    all += std::to_string(id) + ":" + form + ":" + note + "\n";
    if (!c.getNextTuple(more)) return "FAILED";
  }
  c.finalize();
  return all;
}

// Gives the first column of the first row. On failure the connection's error becomes part of the
// value, so a failed comparison prints the cause.
std::string queryOne(SQLite3OvexConnection& c, const std::string& sql) {
  std::string v;
  if (!c.execSelect(sql) || !c.accessTuple(0, v)) return "FAILED: " + c.getLocalError();
  c.finalize();
  return v;
}

// ---- the file format is pinned -------------------------------------------

TEST(PageCodec, DerivationAndKeystreamAreFixed) {
  CodecKey k;
  ASSERT_EQ(codecDeriveKey(kKey7.data(), 7, &k), SQLITE_OK);
  const uint32_t expected[8] = {0x5dd0302d, 0x3cc05dcd, 0x7980bb99, 0x5b1a6041,
                                0xb634c081, 0xe72a7b6f, 0xf4adbd59, 0x02e0f721};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(k.words[i], expected[i]) << i;

  // The cipher is an exclusive or, so a page of zeros comes out as the bare keystream. Page 2 is
  // used because page 1 is left as it is.
  unsigned char page[4096] = {};
  codecCipherPage(k, 2, page, sizeof page);
  // The first word follows from the page number as in the Python decipherer below: 2 ^ (2 << 7) ^
  // (2 << 19) ^ (0x9E3779B9 >> 2) = 0x279ddf6c. Its low two bits are 0, so the first pair of key
  // words steps it: times 0x5dd0302d plus 0x3cc05dcd, modulo 2^32, gives 0x9124e3c9.
  const uint32_t stream[4] = {0x279ddf6c, 0x9124e3c9, 0xc3421822, 0xe984fbc7};
  for (int i = 0; i < 4; ++i) {
    uint32_t w;
    std::memcpy(&w, page + 4 * i, 4);
    EXPECT_EQ(w, stream[i]) << i;
  }
  EXPECT_EQ(codecKeystreamStart(2), 0x279ddf6cu);
}

TEST(PageCodec, KeyForms) {
  CodecKey k7, k;
  ASSERT_EQ(codecDeriveKey(kKey7.data(), 7, &k7), SQLITE_OK);
  for (const std::string& form : {kKey21, kKey87}) {
    ASSERT_EQ(form.size() == 21 || form.size() == 87, true);
    // Without this reset a call that wrote nothing could pass on the words left by the previous
    // form.
    std::memset(&k, 0, sizeof k);
    ASSERT_EQ(codecDeriveKey(form.data(), static_cast<int>(form.size()), &k), SQLITE_OK) << form;
    EXPECT_EQ(std::memcmp(&k, &k7, sizeof k), 0) << form;
  }
  // The length selects the form; anything else, or a text that does not
  // parse, fails and leaves the output alone.
  const std::string bad87(87, 'z');
  // It has the right length and a first number that parses, so it fails halfway. This is the case
  // that would show a first word stored before the whole text was checked.
  const std::string bad21 = "0x12345678 zzzzzzzzzz";
  for (const std::string& key : {std::string("Vormind!"), std::string(), bad87, bad21}) {
    // The fill pattern makes a write to the output visible, as even a zeroed key would differ from
    // it.
    std::memset(&k, 0xab, sizeof k);
    EXPECT_EQ(codecDeriveKey(key.data(), static_cast<int>(key.size()), &k), SQLITE_ERROR);
    EXPECT_EQ(k.words[0], 0xababababu);
  }
}

TEST(PageCodec, TransformIsItsOwnInverseAndLeavesPageOneAlone) {
  CodecKey k;
  ASSERT_EQ(codecDeriveKey(kKey7.data(), 7, &k), SQLITE_OK);
  std::string page(1024, '\0');
  // The multiples of 7 wrap at 256 and run through every byte value, so the page is not uniform.
  for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<char>(i * 7);
  // Page 17 shares its low four bits with page 1, and those bits choose the shift in the page mix,
  // yet it must be enciphered. Page 1000000 is large enough for its shift by 19 to overflow 32
  // bits.
  for (uint32_t pgno : {1u, 2u, 3u, 17u, 1000000u}) {
    std::string p = page;
    auto* bytes = reinterpret_cast<unsigned char*>(&p[0]);
    codecCipherPage(k, pgno, bytes, p.size());
    if (pgno == 1) EXPECT_EQ(p, page);
    else EXPECT_NE(p, page) << pgno;
    // The keystream depends on key and page number and not on the content, so a second pass
    // applies the same words and cancels the first.
    codecCipherPage(k, pgno, bytes, p.size());
    EXPECT_EQ(p, page) << pgno;
  }
}

TEST(PageCodec, EntryPointsOutsideTheEngineCallingOrder) {
  TempDir dir;
  sqlite3* db = nullptr;
  // Eight bytes match none of the key forms. The open has to fail before anything is written, and
  // the handle must come back null.
  EXPECT_EQ(sqlite3_open_encrypted(dir.file("a.db").c_str(), "Vormind!", 8, &db), SQLITE_ERROR);
  EXPECT_EQ(db, nullptr);
  EXPECT_FALSE(dbtest::readFile(dir.file("a.db")).size());

  ASSERT_EQ(sqlite3_open_encrypted(dir.file("a.db").c_str(), kKey7.data(), 7, &db), SQLITE_OK);
  // On a keyed handle an empty text is an error and not a way to drop the key. Both rekey calls
  // are refused even with the key already in use, so a file keeps the key it was created with.
  EXPECT_EQ(sqlite3_key(db, "", 0), SQLITE_ERROR);
  EXPECT_EQ(sqlite3_rekey(db, kKey7.data(), 7), SQLITE_ERROR);
  EXPECT_EQ(sqlite3_rekey_v2(db, "main", kKey7.data(), 7), SQLITE_ERROR);
  sqlite3_activate_see("anything");

  // Starting from a null pointer and -1 shows that the call sets both outputs. The key comes back
  // in its 87-byte form although it was given as seven bytes, and the caller releases the text
  // with sqlite3_free.
  void* text = nullptr;
  int length = -1;
  sqlite3CodecGetKey(db, 0, &text, &length);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(length, 87);
  EXPECT_EQ(std::string(static_cast<char*>(text)), kKey87);
  sqlite3_free(text);
  // The pointer still holds the freed text here, so the null check below also proves that the call
  // overwrites it.
  sqlite3CodecGetKey(db, 1, &text, &length);  // the temporary database has none
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(length, 0);
  sqlite3_close(db);
}

// A key text of zeros means "no key": every handle may be used plain, and a
// codec already attached is removed.
TEST(PageCodec, EmptyKeyMeansPlainOnEveryHandle) {
  TempDir dir;
  std::string zeros = "0x00000000";
  // Ten characters plus seven times eleven give the 87 bytes that select the long form.
  for (int i = 1; i < 8; ++i) zeros += " 0x00000000";
  ASSERT_EQ(zeros.size(), 87u);

  sqlite3* plain = nullptr;
  ASSERT_EQ(sqlite3_open(dir.file("plain.db").c_str(), &plain), SQLITE_OK);
  EXPECT_EQ(sqlite3_key(plain, zeros.data(), 87), SQLITE_OK);
  // A real key cannot reach pages that bypass the codec's VFS.
  EXPECT_EQ(sqlite3_key(plain, kKey7.data(), 7), SQLITE_ERROR);
  sqlite3_close(plain);

  sqlite3* keyed = nullptr;
  ASSERT_EQ(sqlite3_open_encrypted(dir.file("keyed.db").c_str(), kKey7.data(), 7, &keyed),
            SQLITE_OK);
  // Index 0 is the main database. The key query afterwards must report no key, with both outputs
  // reset from their starting values.
  EXPECT_EQ(sqlite3CodecAttach(keyed, 0, zeros.data(), 87), SQLITE_OK);
  void* text = nullptr;
  int length = -1;
  sqlite3CodecGetKey(keyed, 0, &text, &length);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(length, 0);
  sqlite3_close(keyed);
}

// ---- keyed files ----------------------------------------------------------

TEST(PageCodec, KeyedFileIsMarkedAndUnreadableWithoutTheKey) {
  TempDir dir;
  const std::string path = dir.file("keyed.db");
  std::string rows;
  {
    // The connection starts without a database, and useDatabase with true creates the file. The
    // block ends the connection before the raw bytes are examined below.
    SQLite3OvexConnection c("", "");
    ASSERT_TRUE(c.useDatabase(path, kKey7, true)) << c.getLocalError();
    fill(c, 60);
    rows = readAll(c);
    // SQLite reports memory storage as 2. Temporary files on disk would hold rows outside the
    // enciphered database file.
    EXPECT_EQ(queryOne(c, "PRAGMA temp_store"), "2");
    // Whatever schema the pragma names, temporary files stay in memory.
    for (const char* pragma : {"PRAGMA temp_store = FILE", "PRAGMA temp.temp_store = FILE",
                               "PRAGMA main.temp_store = 0", "PRAGMA temp_store = 'default'"}) {
      c.clearLocalError();
      EXPECT_FALSE(c.execCommand(pragma)) << pragma;
      EXPECT_EQ(c.getLocalError(), "not authorized") << pragma;
      EXPECT_EQ(queryOne(c, "PRAGMA temp_store"), "2") << pragma;
    }
    EXPECT_TRUE(c.execCommand("PRAGMA temp_store = MEMORY"));
  }
  // Proves that the rows do contain the texts searched for below; otherwise not finding them in
  // the file would mean nothing.
  ASSERT_NE(rows.find("60:amo60:xxx"), std::string::npos);

  const std::string bytes = dbtest::readFile(path);
  ASSERT_GT(bytes.size(), 4096u * 3);
  // Page 1 stays in clear, so the SQLite header is intact. The explicit length of 16 keeps the
  // closing zero byte in the comparison.
  EXPECT_EQ(bytes.substr(0, 16), std::string("SQLite format 3\0", 16));
  // Offset 60 is the first byte of the big-endian user_version field, and a 1 there marks the file
  // as keyed. A client without the key therefore reads 0x01000000, which is the 16777216 expected
  // below.
  EXPECT_EQ(bytes[60], 1);
  EXPECT_EQ(bytes.find("amo1"), std::string::npos);
  EXPECT_EQ(bytes.find("xxxxxxxx"), std::string::npos);

  EXPECT_EQ(dbtest::sqliteClient(path, "PRAGMA user_version"), "16777216\n");
  int status = 0;
  // The header can be read without the key, but the table lies on enciphered pages, so the client
  // has to fail and must print no row.
  const std::string plain = dbtest::sqliteClient(path, "SELECT form FROM words", &status);
  EXPECT_NE(status, 0);
  EXPECT_EQ(plain.find("amo"), std::string::npos) << plain;

  SQLite3OvexConnection again(path, kKey7);
  EXPECT_EQ(readAll(again), rows);
  EXPECT_EQ(queryOne(again, "PRAGMA integrity_check"), "ok");
}

TEST(PageCodec, WrongOrMalformedKeyNeverReadsTheData) {
  TempDir dir;
  const std::string path = dir.file("keyed.db");
  {
    SQLite3OvexConnection c("", "");
    ASSERT_TRUE(c.useDatabase(path, kKey7, true));
    fill(c, 40);
  }
  // This key has a valid length and can be derived, so the fault shows up when the table is read.
  // The eight-byte key further down is rejected at the open, with a message, and leaves a
  // connection that cannot even run SELECT 1.
  SQLite3OvexConnection wrong(path, "Vormine");
  EXPECT_EQ(readAll(wrong), "FAILED");

  SQLite3OvexConnection eight(path, "Vormind!");
  EXPECT_EQ(eight.getLocalError(),
            "SQLite3OvexConnection::useDatabase: m_pDB was NULL.\n"
            "The key must be 7, 21 or 87 bytes long.");
  EXPECT_FALSE(eight.execSelect("SELECT 1"));
}

// A keyed open whose key cannot be attached (here a URI naming another VFS,
// which the codec cannot see through) leaves no handle that would write the
// file in clear.
TEST(PageCodec, FailedKeyedOpenKeepsNoHandle) {
  TempDir dir;
  const std::string path = dir.file("other-vfs.db");
  SQLite3OvexConnection c("", "");
  EXPECT_FALSE(c.useDatabase("file:" + path + "?vfs=unix", kKey7, true));
  EXPECT_FALSE(c.execCommand("CREATE TABLE t (a TEXT)"));
  EXPECT_FALSE(c.execSelect("SELECT 1"));
  // The failed open and the refused CREATE TABLE must leave no bytes at this path, neither plain
  // nor enciphered.
  EXPECT_EQ(dbtest::readFile(path), "");
  // The codec's own open keeps no such handle either.
  sqlite3* db = nullptr;
  EXPECT_NE(sqlite3_open_encrypted(("file:" + path + "?vfs=unix").c_str(), kKey7.data(), 7, &db),
            SQLITE_OK);
  EXPECT_EQ(db, nullptr);
  // The pointer is null at this point, and sqlite3_close accepts null as a harmless no-op.
  sqlite3_close(db);
}

TEST(PageCodec, ThreeKeyFormsGiveTheSameFile) {
  TempDir dir;
  std::vector<std::string> paths;
  for (const std::string& key : {kKey7, kKey21, kKey87}) {
    paths.push_back(dir.file("form" + std::to_string(key.size()) + ".db"));
    SQLite3OvexConnection c("", "");
    ASSERT_TRUE(c.useDatabase(paths.back(), key, true)) << key.size();
    fill(c, 30);
  }
  for (size_t i = 1; i < paths.size(); ++i) {
    int status = -1;
    // cmp exits with 0 only for identical files. Equality is possible because the same statements
    // build the same pages and the keystream adds nothing that varies from one file to the next.
    dbtest::run("cmp " + dbtest::quote(paths[0]) + " " + dbtest::quote(paths[i]), &status);
    EXPECT_EQ(status, 0) << paths[i];
  }
  // The file was created with the 87-byte form and is opened here with the seven-byte one.
  SQLite3OvexConnection c(paths[2], kKey7);
  EXPECT_EQ(queryOne(c, "SELECT count(*) FROM words"), "30");
}

TEST(PageCodec, ExistingPlainFileStaysPlain) {
  TempDir dir;
  const std::string path = dir.file("plain.db");
  {
    SQLite3OvexConnection c("", "");
    ASSERT_TRUE(c.useDatabase(path, "", true));
    fill(c, 20);
  }
  {
    // The file exists and carries no mark, so the key given here does not turn it into a keyed
    // one. Reading and writing go on in clear.
    SQLite3OvexConnection c(path, kKey7);
    EXPECT_EQ(queryOne(c, "SELECT count(*) FROM words"), "20");
    ASSERT_TRUE(c.execCommand("INSERT INTO words (form, note) VALUES ('laudo', 'y')"));
  }
  EXPECT_EQ(dbtest::readFile(path)[60], 0);
  // The client without a key sees the 20 old rows and the new one. The new form is the maximum
  // because 'laudo' sorts after every 'amo' form.
  EXPECT_EQ(dbtest::sqliteClient(path, "SELECT count(*), max(form) FROM words"), "21|laudo\n");
}

// Deciphers a keyed file with the documented formulas, written anew here so
// that it shares nothing with the codec: derivation from the seven key bytes,
// keystream per page, page 1 only unmarked.
const char kDecipherer[] = R"PY(
import struct, sys
M32 = 0xFFFFFFFF
SEED_MASK1, SEED_MASK2 = 0x00FFFFFF, 0x7FFFFFFF
START_MUL, START_OFF, RANGE_BOUND = 0x2545F491, 0x61C88647, 0x3FFFFFFF
SHIFT_A, SHIFT_B, PAGE_MIX = 7, 19, 0x9E3779B9

def derive(b):
    seed1 = (b[0] | b[1] << 8 | b[2] << 16) & SEED_MASK1
    seed2 = (b[3] | b[4] << 8 | b[5] << 16 | (b[6] & 0x7F) << 24) & SEED_MASK2
    m, i = (4 * seed1 + 1) & M32, (2 * seed2 + 1) & M32
    step = lambda s: (s * m + i) & M32
    def counted(s, mask):
        n = 0
        while True:
            bits = s & mask
            s = step(s)
            if n >= bits:
                return s
            n += 1
    start = (2 * seed2 - seed1 * START_MUL - START_OFF) & M32
    words = []
    for k in range(4):
        s = step(start)
        while ((s - 1) & M32) >= RANGE_BOUND:
            s = step(s)
        a = s
        s = counted(step(step(a)), 7)
        s = step(s)
        while s == 0 or s >= 0x80000000:
            s = step(s)
        words += [(4 * a + 1) & M32, (2 * s + 1) & M32]
        if k < 3:
            s = step(start)
            if s == 0:
                s = i
            start = counted(step(step(s)), 15)
    return words

def decipher(page, pgno, words):
    x = (pgno ^ (pgno << SHIFT_A) ^ (pgno << SHIFT_B) ^ (PAGE_MIX >> (pgno & 15))) & M32
    m, inc = words[2 * (x & 3)], words[2 * (x & 3) + 1]
    n = len(page) // 4
    vals = list(struct.unpack('<%dI' % n, page))
    for j in range(n):
        vals[j] ^= x
        x = (x * m + inc) & M32
    return struct.pack('<%dI' % n, *vals)

key, src, dst = bytes.fromhex(sys.argv[1]), sys.argv[2], sys.argv[3]
words = derive(key)
data = open(src, 'rb').read()
size = int.from_bytes(data[16:18], 'big')
size = 65536 if size == 1 else size
out = bytearray(data[:size])
out[60] = 0
for p in range(1, len(data) // size):
    out += decipher(data[p * size:(p + 1) * size], p + 1, words)
open(dst, 'wb').write(out)
)PY";

// The script takes the page size from header bytes 16 and 17, copies page 1 with the mark at
// offset 60 cleared, and deciphers each later page under its own number. For this key the first
// three bytes give seed1 = 0x726f56 and so the multiplier 4 * seed1 + 1 = 0x01c9bd59. The result
// must open as an ordinary database.
TEST(PageCodec, IndependentDeciphererRecoversAPlainDatabase) {
  TempDir dir;
  const std::string path = dir.file("keyed.db");
  {
    SQLite3OvexConnection c("", "");
    ASSERT_TRUE(c.useDatabase(path, kKey7, true));
    fill(c, 80);
    // The index adds pages of another kind, and integrity_check compares its entries with the
    // table, so a wrongly deciphered page on either side shows.
    ASSERT_TRUE(c.execCommand("CREATE INDEX words_form ON words (form)"));
  }
  dbtest::writeFile(dir.file("decipher.py"), kDecipherer);
  int status = -1;
  const std::string copy = dir.file("copy.db");
  // The argument spells the bytes of kKey7 in hexadecimal and has to follow any change of that
  // key.
  dbtest::run("python3 " + dbtest::quote(dir.file("decipher.py")) + " 566f726d696e64 " +
                  dbtest::quote(path) + " " + dbtest::quote(copy),
              &status, true);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(dbtest::sqliteClient(copy, "PRAGMA integrity_check"), "ok\n");
  EXPECT_EQ(dbtest::sqliteClient(copy, "SELECT count(*), max(id), min(form) FROM words"), "80|80|amo1\n");
  // The mark was the only thing set in user_version, so clearing it gives back 0.
  EXPECT_EQ(dbtest::sqliteClient(copy, "PRAGMA user_version"), "0\n");
}

TEST(PageCodec, KeysBelongToTheirOwnDatabases) {
  TempDir dir;
  // Both connections stay open and write in turn. Key state shared between them would encipher one
  // file's pages with the other's words.
  SQLite3OvexConnection a("", ""), b("", "");
  ASSERT_TRUE(a.useDatabase(dir.file("a.db"), kKey7, true));
  ASSERT_TRUE(b.useDatabase(dir.file("b.db"), "Caesar!", true));
  fill(a, 25);
  fill(b, 35);
  ASSERT_TRUE(a.execCommand("UPDATE words SET note = 'after b'"));
  ASSERT_TRUE(b.execCommand("DELETE FROM words WHERE id > 30"));
  ASSERT_TRUE(a.execCommand("INSERT INTO words (form, note) VALUES ('late', 'row')"));
  // All 25 rows were given the note 'after b' before one more was added with 'row'. That makes 26
  // rows, and 'after b' sorts first.
  EXPECT_EQ(queryOne(a, "SELECT count(*) || ' ' || min(note) FROM words"), "26 after b");
  EXPECT_EQ(queryOne(b, "SELECT count(*) FROM words"), "30");

  // A second handle on the same file with another key changes nothing for
  // the first.
  SQLite3OvexConnection intruder(dir.file("a.db"), "Caesar!");
  EXPECT_EQ(readAll(intruder), "FAILED");
  // This write comes after the failed reads through the other handle and shows that the first one
  // still enciphers with its own key. It brings the count to the 27 checked below.
  ASSERT_TRUE(a.execCommand("INSERT INTO words (form, note) VALUES ('later', 'row')"));

  SQLite3OvexConnection a2(dir.file("a.db"), kKey7), b2(dir.file("b.db"), "Caesar!");
  EXPECT_EQ(queryOne(a2, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(queryOne(b2, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(queryOne(a2, "SELECT count(*) FROM words"), "27");
  EXPECT_EQ(queryOne(b2, "SELECT max(id) FROM words"), "30");
}

TEST(PageCodec, WalIsRefusedForKeyedFiles) {
  TempDir dir;
  const std::string path = dir.file("keyed.db");
  SQLite3OvexConnection c("", "");
  ASSERT_TRUE(c.useDatabase(path, kKey7, true));
  fill(c, 10);
  EXPECT_EQ(queryOne(c, "PRAGMA journal_mode = WAL"), "delete");
  // Exclusive locking needs no shared memory; the switch must still fail,
  // and leave a file that goes on working in rollback mode.
  ASSERT_TRUE(c.execCommand("PRAGMA locking_mode = EXCLUSIVE"));
  EXPECT_FALSE(c.execCommand("PRAGMA journal_mode = WAL"));
  EXPECT_EQ(c.getLocalError(), "disk I/O error");
  ASSERT_TRUE(c.execCommand("INSERT INTO words (form, note) VALUES ('post', 'wal')"));
  // Opening the file again checks what is really on the disk: the ten rows from fill and the one
  // added after the failed switch.
  ASSERT_TRUE(c.useDatabase(path, kKey7, false));
  EXPECT_EQ(queryOne(c, "PRAGMA journal_mode"), "delete");
  EXPECT_EQ(queryOne(c, "SELECT count(*) FROM words"), "11");
  EXPECT_EQ(queryOne(c, "PRAGMA integrity_check"), "ok");
  EXPECT_FALSE(fileExists(path + "-wal"));
  // Header bytes 18 and 19 are the write and read format versions. Both are 1 for rollback
  // journals and would be 2 for a write-ahead log.
  EXPECT_EQ(dbtest::readFile(path).substr(18, 2), "\x01\x01");
}

// Rollbacks within the process read the page images back from the journal.
class JournalModes : public ::testing::TestWithParam<const char*> {};

TEST_P(JournalModes, RollbackAndSavepointsRestoreEnciphteredPages) {
  TempDir dir;
  const std::string path = dir.file("keyed.db");
  SQLite3OvexConnection c("", "");
  ASSERT_TRUE(c.useDatabase(path, kKey7, true));
  ASSERT_EQ(queryOne(c, std::string("PRAGMA journal_mode = ") + GetParam()), GetParam());
  fill(c, 300);
  const std::string before = readAll(c);
  // A small cache makes the changed pages spill into the file before the end.
  ASSERT_TRUE(c.execCommand("PRAGMA cache_size = 5"));
  // The second round starts with whatever the first left behind, since truncate and persist keep
  // the journal file after a transaction ends.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(c.beginTransaction());
    // Longer notes force pages to split and the deletion frees space, so the rollback has to
    // restore changes of structure as well as of content.
    ASSERT_TRUE(c.execCommand("UPDATE words SET note = form || note"));
    ASSERT_TRUE(c.execCommand("DELETE FROM words WHERE id % 3 = 0"));
    ASSERT_TRUE(c.abortTransaction());
    EXPECT_EQ(readAll(c), before) << round;
  }
  ASSERT_TRUE(c.beginTransaction());
  ASSERT_TRUE(c.execCommand("UPDATE words SET note = 'kept'"));
  ASSERT_TRUE(c.execCommand("SAVEPOINT s"));
  ASSERT_TRUE(c.execCommand("UPDATE words SET note = form || note || form"));
  // This undoes the second update alone. The first one is committed, so the smallest and the
  // largest note are both 'kept' across all 300 rows.
  ASSERT_TRUE(c.execCommand("ROLLBACK TO s"));
  ASSERT_TRUE(c.commitTransaction());
  EXPECT_EQ(queryOne(c, "SELECT count(*) || ' ' || min(note) || ' ' || max(note) FROM words"),
            "300 kept kept");
  ASSERT_TRUE(c.useDatabase(path, kKey7, false));
  EXPECT_EQ(queryOne(c, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(dbtest::readFile(path).find("kept"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(PageCodec, JournalModes, ::testing::Values("delete", "truncate", "persist"));

// A keyed file gets its page size when it is created and keeps it: pages
// regrouped to another size would be enciphered under the wrong numbers.
TEST(PageCodec, PageSizeIsChosenAtCreationAndKept) {
  TempDir dir;
  const std::string path = dir.file("keyed.db");
  SQLite3OvexConnection c("", "");
  ASSERT_TRUE(c.useDatabase(path, kKey7, true));
  // The size can still be chosen here because the file has no tables yet.
  ASSERT_TRUE(c.execCommand("PRAGMA page_size = 1024"));
  fill(c, 120);
  const std::string before = readAll(c);
  // On a plain file this setting followed by a vacuum would rebuild the database with 8192-byte
  // pages. Here the vacuum must succeed and still keep 1024.
  ASSERT_TRUE(c.execCommand("PRAGMA page_size = 8192"));
  ASSERT_TRUE(c.vacuum(true)) << c.getLocalError();
  ASSERT_TRUE(c.useDatabase(path, kKey7, false));
  EXPECT_EQ(queryOne(c, "PRAGMA page_size"), "1024");
  EXPECT_EQ(queryOne(c, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(readAll(c), before);
  const std::string bytes = dbtest::readFile(path);
  EXPECT_EQ(bytes.size() % 1024, 0u);
  // The vacuum rewrites the whole file, so the mark and the enciphering are checked again
  // afterwards.
  EXPECT_EQ(bytes[60], 1);
  EXPECT_EQ(bytes.find("amo1"), std::string::npos);

  // The backup interface cannot regroup it either; the file stays intact.
  sqlite3* source = nullptr;
  ASSERT_EQ(sqlite3_open(dir.file("big-pages.db").c_str(), &source), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(source, "PRAGMA page_size = 8192; CREATE TABLE x (a)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3* dest = nullptr;
  ASSERT_EQ(sqlite3_open_encrypted(path.c_str(), kKey7.data(), 7, &dest), SQLITE_OK);
  sqlite3_backup* backup = sqlite3_backup_init(dest, "main", source, "main");
  ASSERT_NE(backup, nullptr);
  // A step of -1 tries to copy all pages at once. It must not report completion, since the source
  // has 8192-byte pages and the target 1024-byte ones.
  EXPECT_NE(sqlite3_backup_step(backup, -1), SQLITE_DONE);
  // The backup has to be finished before the handles are closed, because sqlite3_close refuses a
  // connection with an unfinished backup.
  sqlite3_backup_finish(backup);
  sqlite3_close(dest);
  sqlite3_close(source);
  ASSERT_TRUE(c.useDatabase(path, kKey7, false));
  EXPECT_EQ(queryOne(c, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(readAll(c), before);
}

// Databases attached to a keyed connection take keys of their own.
TEST(PageCodec, AttachedDatabasesHaveTheirOwnKeys) {
  TempDir dir;
  {
    SQLite3OvexConnection plain("", "");
    ASSERT_TRUE(plain.useDatabase(dir.file("plain.db"), "", true));
    // The rows make this an existing plain file before it is attached. A new file given a key
    // would be marked and enciphered instead.
    fill(plain, 5);
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_encrypted(dir.file("main.db").c_str(), kKey7.data(), 7, &db), SQLITE_OK);
  const std::string attach = "ATTACH " + dbtest::quote(dir.file("other.db")) + " AS other; ATTACH " +
                             dbtest::quote(dir.file("plain.db")) + " AS plain";
  ASSERT_EQ(sqlite3_exec(db, attach.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  // SQLite numbers main as 0 and temp as 1, and attached databases follow in order, so 2 is other
  // and 3 is plain. Changing the order of the ATTACH statements would swap the targets of these
  // calls.
  ASSERT_EQ(sqlite3CodecAttach(db, 2, "Caesar!", 7), SQLITE_OK);
  ASSERT_EQ(sqlite3CodecAttach(db, 3, "Caesar!", 7), SQLITE_OK);  // stays plain
  // One transaction over all three files goes through a super-journal.
  ASSERT_EQ(sqlite3_exec(db,
                         "BEGIN; CREATE TABLE main.m (a TEXT); CREATE TABLE other.o (a TEXT);"
                         "INSERT INTO main.m VALUES ('main row'); INSERT INTO other.o VALUES ('other row');"
                         "INSERT INTO plain.words (form, note) VALUES ('plain', 'row'); COMMIT",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);

  SQLite3OvexConnection m(dir.file("main.db"), kKey7), o(dir.file("other.db"), "Caesar!");
  EXPECT_EQ(queryOne(m, "SELECT a FROM m"), "main row");
  EXPECT_EQ(queryOne(o, "SELECT a FROM o"), "other row");
  EXPECT_EQ(dbtest::readFile(dir.file("other.db"))[60], 1);
  // Five rows from fill and one from the transaction make six, all readable without a key although
  // a key was offered for this database.
  EXPECT_EQ(dbtest::sqliteClient(dir.file("plain.db"), "SELECT count(*), max(form) FROM words"), "6|plain\n");
}

// The same random work on a plain and a keyed database, with a cache small
// enough to spill and with transactions rolled back, leaves the same rows.
TEST(PageCodec, KeyedDatabaseBehavesLikeAPlainOne) {
  TempDir dir;
  SQLite3OvexConnection plain("", ""), keyed("", "");
  ASSERT_TRUE(plain.useDatabase(dir.file("plain.db"), "", true));
  ASSERT_TRUE(keyed.useDatabase(dir.file("keyed.db"), kKey7, true));
  // The fixed seed repeats the same sequence of steps in every run, so a failure can be
  // reproduced.
  std::mt19937 random(20261214);
  for (SQLite3OvexConnection* c : {&plain, &keyed}) {
    ASSERT_TRUE(c->execCommand("PRAGMA cache_size = 8; PRAGMA synchronous = OFF; CREATE TABLE words (id INTEGER PRIMARY KEY, "
                               "form TEXT, note TEXT); CREATE INDEX words_note ON words (note)"));
  }
  for (int step = 0; step < 60; ++step) {
    const int base = static_cast<int>(random() % 1000);
    const int count = static_cast<int>(random() % 60) + 1;
    const bool rollback = random() % 4 == 0;
    // With base 10 and count 3 the recursive query yields 10 to 13, four rows with notes of 21 n
    // and the value. A count of 1 makes the UPDATE reach every row, because id % 1 is 0. The
    // varied lengths keep moving rows between pages.
    const std::string work[] = {
        "WITH RECURSIVE s(value) AS (SELECT " + std::to_string(base) +
            " UNION ALL SELECT value + 1 FROM s WHERE value < " + std::to_string(base + count) +
            ") INSERT INTO words (form, note) SELECT 'f' || value, printf('%.*c', " +
            std::to_string(count * 7 % 400) + ", 'n') || value FROM s",
        "UPDATE words SET note = note || form WHERE id % " + std::to_string(count) + " = 0",
        "DELETE FROM words WHERE id % 97 = " + std::to_string(base % 97),
    };
    // The statements and the choice to roll back are fixed before this loop, so both databases go
    // through exactly the same work.
    for (SQLite3OvexConnection* c : {&plain, &keyed}) {
      ASSERT_TRUE(c->beginTransaction());
      for (const std::string& sql : work) ASSERT_TRUE(c->execCommand(sql)) << c->getLocalError();
      ASSERT_TRUE(rollback ? c->abortTransaction() : c->commitTransaction());
    }
  }
  // Guards the comparison below, which would say little if the deletions and rollbacks had left
  // few rows.
  EXPECT_GT(std::stoi(queryOne(plain, "SELECT count(*) FROM words")), 500);
  const std::string digest =
      "SELECT count(*) || ' ' || sum(length(note)) || ' ' || group_concat(id || form) FROM words";
  EXPECT_EQ(queryOne(keyed, digest), queryOne(plain, digest));
  ASSERT_TRUE(keyed.useDatabase(dir.file("keyed.db"), kKey7, false));
  EXPECT_EQ(queryOne(keyed, digest), queryOne(plain, digest));
  EXPECT_EQ(queryOne(keyed, "PRAGMA integrity_check"), "ok");
}

// ---- crash safety ---------------------------------------------------------

// A child process opens the keyed file, runs a large transaction whose pages
// spill into the database file, and is killed before it commits.
void crashInTheMiddleOfATransaction(const std::string& path, const std::string& key = kKey7) {
  // The pipe tells the parent when the child has finished its statements and stands in the open
  // transaction, so the kill needs no guess about timing.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(ready[0]);
    // The child opens its own connection after the fork, because SQLite connections must not be
    // carried across one.
    SQLite3OvexConnection c(path, key);
    bool ok = c.execCommand("PRAGMA cache_size = 5") && c.beginTransaction() &&
              c.execCommand("UPDATE words SET note = upper(note) || form") &&
              c.execCommand("INSERT INTO words (form, note) SELECT form || 'x', note FROM words");
    const char byte = ok ? 'y' : 'n';
    // _exit ends the child without running destructors or exit handlers. A normal return would
    // continue the test in a second process and remove the temporary directory under the parent.
    if (::write(ready[1], &byte, 1) != 1) ::_exit(2);
    // The child waits here with the transaction open. It never reaches the connection's
    // destructor, so nothing rolls back and the journal stays beside the file.
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char byte = 0;
  pollfd p{ready[0], POLLIN, 0};
  // Waits at most 30 seconds for the byte. The parent has closed its own write end, so a child
  // that dies early ends the wait with a read of 0 bytes, which counts as no signal.
  const bool signalled = ::poll(&p, 1, 30000) == 1 && ::read(ready[0], &byte, 1) == 1;
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(ready[0]);
  // The assertions come after the kill and the wait, so a failure here leaves no child process
  // behind.
  ASSERT_TRUE(signalled);
  ASSERT_EQ(byte, 'y');
  ASSERT_TRUE(WIFSIGNALED(status));
}

// One way of opening the crashed file, which makes SQLite find the journal and roll it back. The
// name also becomes part of the test's name, so it must consist of letters and digits.
struct Recovery {
  const char* name;
  std::function<void(const std::string&)> recover;
};

// GoogleTest finds this function through the namespace of Recovery and prints the name instead of
// the object's raw bytes.
void PrintTo(const Recovery& r, std::ostream* os) { *os << r.name; }

class CrashRecovery : public ::testing::TestWithParam<Recovery> {};

TEST_P(CrashRecovery, HotJournalRollsBackThroughTheCodec) {
  TempDir dir;
  const std::string path = dir.file("keyed.db");
  std::string before;
  {
    SQLite3OvexConnection c("", "");
    ASSERT_TRUE(c.useDatabase(path, kKey7, true));
    fill(c, 400);
    before = readAll(c);
  }
  const std::string committed = dbtest::readFile(path);
  crashInTheMiddleOfATransaction(path);
  ASSERT_TRUE(fileExists(path + "-journal"));
  // Without pages spilled before the kill the file would already equal the committed one, and the
  // recovery would have nothing to prove.
  ASSERT_FALSE(dbtest::readFile(path) == committed) << "no spilled pages reached the file";
  EXPECT_EQ(dbtest::readFile(path + "-journal").find("xxxxxxxx"), std::string::npos);

  GetParam().recover(path);

  // The comparison is byte for byte: the journal holds the pages as they were stored, so replaying
  // it restores the exact enciphered file.
  EXPECT_TRUE(dbtest::readFile(path) == committed) << "the file is not as committed";
  SQLite3OvexConnection c(path, kKey7);
  EXPECT_EQ(readAll(c), before);
  EXPECT_EQ(queryOne(c, "PRAGMA integrity_check"), "ok");
}

INSTANTIATE_TEST_SUITE_P(
    PageCodec, CrashRecovery,
    ::testing::Values(
        Recovery{"KeyedConnection",
                 [](const std::string& path) {
                   SQLite3OvexConnection c(path, kKey7);
                   // The first read finds the journal left by the dead process and replays it
                   // before returning the 400 committed rows.
                   EXPECT_EQ(queryOne(c, "SELECT count(*) FROM words"), "400");
                 }},
        // The journal's checksums cover the stored (enciphered) images, so
        // even SQLite without the key replays it correctly.
        Recovery{"PlainClient",
                 [](const std::string& path) {
                   // Even reading a header field makes SQLite recover the file first. The answer
                   // is the mark at offset 60, a 1 in the highest byte.
                   EXPECT_EQ(dbtest::sqliteClient(path, "PRAGMA user_version"), "16777216\n");
                 }}),
    [](const ::testing::TestParamInfo<Recovery>& info) { return std::string(info.param.name); });

// A read-only open changes nothing on the disk, with or without a key: it
// reads, refuses every write and any creation, and refuses a file with a
// hot journal beside it instead of rolling the journal back, so that both
// files stay as they are (a read-write open then still recovers the file).
TEST(PageCodec, ReadOnlyOpenChangesNoFile) {
  for (const std::string& key : {kKey7, std::string()}) {
    SCOPED_TRACE(key.empty() ? "plain" : "keyed");
    TempDir dir;
    const std::string path = dir.file("words.db");
    std::string before;
    {
      SQLite3OvexConnection c("", "");
      ASSERT_TRUE(c.useDatabase(path, key, true));
      fill(c, 400);
      before = readAll(c);
    }
    const std::string committed = dbtest::readFile(path);
    {
      bool opened = false;
      SQLite3OvexConnection c(path, key, opened, kOpenReadOnly);
      ASSERT_TRUE(opened) << c.getLocalError();
      EXPECT_EQ(readAll(c), before);
      EXPECT_FALSE(c.execCommand("INSERT INTO words (form) VALUES ('x')"));
      EXPECT_NE(c.getLocalError().find("readonly"), std::string::npos) << c.getLocalError();
      // The argument true would allow creation on a read-write connection; here the open has to
      // fail and leave no file behind.
      EXPECT_FALSE(c.useDatabase(dir.file("new.db"), key, true));
      EXPECT_FALSE(fileExists(dir.file("new.db")));
    }
    EXPECT_TRUE(dbtest::readFile(path) == committed);

    crashInTheMiddleOfATransaction(path, key);
    ASSERT_TRUE(fileExists(path + "-journal"));
    const std::string file = dbtest::readFile(path);
    const std::string journal = dbtest::readFile(path + "-journal");
    {
      bool opened = false;
      SQLite3OvexConnection c(path, key, opened, kOpenReadOnly);
      // Refusal may come at the open or at the first query, and both are accepted. The select runs
      // only if the open succeeded.
      EXPECT_FALSE(opened && c.execSelect("SELECT count(*) FROM words"));
    }
    EXPECT_TRUE(dbtest::readFile(path) == file);
    EXPECT_TRUE(dbtest::readFile(path + "-journal") == journal);
    // Opening with write access replays the journal that the read-only attempt left alone, and the
    // rows are back as committed.
    SQLite3OvexConnection c(path, key);
    EXPECT_EQ(readAll(c), before);
  }
}

// ---- the key is a secret --------------------------------------------------

TEST(PageCodec, KeyNeverAppearsInMessagesOrOnStandardError) {
  TempDir dir;
  const std::string path = dir.file("keyed.db");
  const std::string secret = "S3cr3t!";
  std::string errors;
  // Text still buffered from earlier output has to go to the real standard error before descriptor
  // 2 is redirected, or it would land in the capture.
  fflush(stderr);
  const int saved = ::dup(2);
  const std::string capture = dir.file("stderr.txt");
  FILE* sink = std::fopen(capture.c_str(), "w");
  ASSERT_NE(sink, nullptr);
  ::dup2(::fileno(sink), 2);
  {
    // Three cases run while the output is captured: a correct key, a wrong key of valid length,
    // and an eight-byte text that is rejected but contains the whole secret.
    SQLite3OvexConnection c("", "");
    c.useDatabase(path, secret, true);
    fill(c, 5);
    SQLite3OvexConnection wrong(path, "Wr0ngK3");
    readAll(wrong);
    SQLite3OvexConnection malformed(path, secret + "x");
    errors = c.getLocalError() + wrong.getLocalError() + malformed.getLocalError();
  }
  // Flushing before descriptor 2 is restored brings any late message into the capture file.
  fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  std::fclose(sink);
  const std::string written = dbtest::readFile(capture) + errors;
  // The failing connections must have produced messages, or the search for the keys in them would
  // pass without testing anything.
  EXPECT_NE(errors, "");
  for (const std::string& key : {secret, std::string("Wr0ngK3")}) {
    EXPECT_EQ(written.find(key), std::string::npos) << written;
  }
  EXPECT_EQ(dbtest::readFile(path).find(secret), std::string::npos);
}

}  // namespace
