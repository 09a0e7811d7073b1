// The password cipher, the password row of a real SQLite library file, and the two password
// windows driven through their real widgets on the offscreen platform.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "store/Cipher.h"
#include "store/Password.h"
#include "store/TFrm_Login.h"
#include "store/TFrm_SetPwd.h"
#include "support/ModalDialogs.h"
#include "ui/Dialogs.h"
#include "ui/Notice.h"

using namespace store;

namespace {

// Tests the store's password feature at three levels: the hex cipher over code-page 936 bytes, the
// single password row in the parameter table of a SQLite library file, and the login and
// set-password windows. Before each test, init builds a fresh file holding only an empty parameter
// table on m_conn, which the row helpers and the store functions all use. Windows are driven by
// setting field texts and clicking or keying their named buttons. Their warnings are read back
// from the notice history, which init clears so each test sees only its own notices. Modal flows
// are answered by handlers passed to whenModal before the call that opens the window. kKey is the
// cipher key as a QString, for the text-level functions.
const QString kKey = QString::fromLatin1(kCipherKey);
// Expected notice texts: kWrong follows every wrong login entry except the third, kThreeTimes
// follows the third, and kMismatch follows set-password entries that disagree.
const QString kWrong = QStringLiteral("您输入的密码不正确，请重新输入密码！（密码区分大小写）");
const QString kThreeTimes = QStringLiteral("您连续输入了错误密码三次了，系统将自动退出！");
const QString kMismatch =
    QStringLiteral("您两次输入的新密码不一致，请再次确认！（注意：密码区分大小写）");

// Builds a byte array from int values. Values above 127 become negative chars, but the byte
// pattern is kept, so 0xC7 stays the byte C7.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray result;
    for (int v : values) result.append(static_cast<char>(v));
    return result;
}

// Keeps only the texts, in history order, so one QCOMPARE checks the count, the order and the
// wording of the notices together.
QStringList noticeTexts() {
    QStringList texts;
    for (const ui::NoticeRecord& record : ui::noticeHistory()) texts << record.text;
    return texts;
}

// Sets the text directly instead of typing it, then clicks BtnOK, so one call is one login
// attempt.
void typeAndConfirm(QWidget* login, const QString& entry) {
    login->findChild<QLineEdit*>(QStringLiteral("edtPassword"))->setText(entry);
    login->findChild<QPushButton*>(QStringLiteral("BtnOK"))->click();
}

// Fills both set-password fields without confirming, so a test can choose whether to press OK or
// Close afterwards.
void fillSetPwd(QWidget* dialog, const QString& first, const QString& second) {
    dialog->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(first);
    dialog->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(second);
}

}  // namespace

class TestPassword final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;
    db::Connection m_conn;

    // Closes any open connection first, because the connection string is only taken on open. The
    // path is appended to the given prefix, so the same file can be reopened read-only or
    // read-write.
    void openLibrary(const char* connectionText) {
        m_conn.close();
        m_conn.setConnectionString(QString::fromLatin1(connectionText) + m_path);
        m_conn.open();
    }

    // One snapshot of the password domain. count lets a test check that exactly one row exists,
    // and parentId stays -1 when there is no row.
    struct PasswordRow {
        int count = 0;
        qint64 parentId = -1;
        QString pvalue;
        QString meaning;
    };

    // The fields are read only when a row exists, so an empty table gives count 0 with the
    // defaults.
    PasswordRow passwordRows() {
        db::Query q(&m_conn);
        q.setSql(QStringLiteral("select * from parameter where domain_no = 'password'"));
        q.open();
        PasswordRow row;
        row.count = q.recordCount();
        if (row.count > 0) {
            row.parentId = q.asInteger(QStringLiteral("parent_id"));
            row.pvalue = q.asText(QStringLiteral("pvalue"));
            row.meaning = q.asText(QStringLiteral("meaning"));
        }
        return row;
    }

    // Bypasses setPassword so a test can plant any stored form, including damaged or pair-only
    // ciphers that the store itself would not write.
    void storeCipherDirectly(const QString& cipher) {
        db::Query q(&m_conn);
        q.setSql(QStringLiteral("insert into parameter(parent_id,pvalue,domain_no,meaning) "
                                "values(0,'") +
                 cipher + QStringLiteral("','password','用户密码')"));
        q.execSql();
    }

private slots:
    // Runs before every test slot: the connection is closed before the file is removed, so the old
    // file can be deleted and each test starts with only an empty parameter table.
    void init() {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("PicData.pmd"));
        m_conn.close();
        QFile::remove(m_path);
        QVERIFY(QFile(m_path).open(QIODevice::WriteOnly));  // an empty file is an empty database
        openLibrary(db::kReadWriteConnection);
        m_conn.execute(QStringLiteral(
            "create table parameter(id INTEGER PRIMARY KEY AUTOINCREMENT, parent_id INTEGER,"
            " pvalue TEXT, domain_no TEXT, meaning TEXT)"));
        // Clears the notices and the dialog responder so earlier tests cannot change what this
        // test sees or answers.
        ui::clearNoticeHistory();
        ui::dialogs::setResponder({});
    }

    void cleanup() {
        ui::dialogs::setResponder({});
        m_conn.close();
    }

    // ---- the cipher ----

    void everyByteRoundTripsWhateverTheFirstValue() {
        // For a one-byte plain text and every first value, the cipher has 4 hex digits: 2 for the
        // first value and 2 for the byte. Byte 0 is skipped because EncryptBytes refuses a zero
        // byte (see encryptRefusesWhatTheCodePageCannotHold).
        const QByteArray key(kCipherKey);
        for (int first = 0; first < 256; ++first) {
            for (int b = 1; b < 256; ++b) {
                const QByteArray plain = bytes({b});
                const QString cipher = EncryptBytes(plain, key, first);
                QCOMPARE(cipher.size(), 4);
                QCOMPARE(DecryptBytes(cipher, key), plain);
            }
        }
        // The two-argument form picks its own first value, so only the round trip can be checked
        // here.
        for (int b = 1; b < 256; ++b) {
            const QByteArray plain = bytes({b});
            QCOMPARE(DecryptBytes(EncryptBytes(plain, key), key), plain);
        }
    }

    void longByteTextsRoundTrip() {
        // Every byte value in one text, forwards and backwards, and runs of 255: these pass
        // through every previous value, 255 included.
        QByteArray ascending, descending;
        for (int b = 1; b < 256; ++b) ascending.append(static_cast<char>(b));
        for (int b = 255; b >= 1; --b) descending.append(static_cast<char>(b));
        const QByteArray high(40, '\xFF');
        // Three keys: the default, one character so that every byte uses the same key character,
        // and two bytes above 127 to test the xor with high key bytes.
        for (const QByteArray& key :
             {QByteArray(kCipherKey), QByteArray("k"), QByteArray("\xB4\xB0")}) {
            for (int first = 0; first < 256; ++first) {
                for (const QByteArray& plain : {ascending, descending, high}) {
                    QCOMPARE(DecryptBytes(EncryptBytes(plain, key, first), key), plain);
                }
            }
        }
    }

    void knownCipherTexts_data() {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<int>("first");
        QTest::addColumn<QString>("cipher");
        // (0x10 + 0x41) mod 255 = 0x51, xor 'Q' = 0.
        QTest::newRow("one byte") << QByteArray("A") << QByteArray("Q") << 0x10 << "1000";
        // 200 + 100 = 300, mod 255 = 45 (mod 256 would give 44); then (0x7C + 100) mod 255.
        QTest::newRow("modulus 255") << QByteArray("dd") << QByteArray("Qe") << 200 << "C87C85";
        // The key restarts at its first character after its last.
        QTest::newRow("key cycles") << QByteArray("AAA") << QByteArray("ab") << 0 << "00200325";
        // Gives the same cipher as the "one byte" row, so an empty key acts as the default key,
        // and that key starts with 'Q'.
        QTest::newRow("empty key means the default")
            << QByteArray("A") << QByteArray() << 0x10 << "1000";
        // An empty plain text gives an empty cipher: not even the first-value pair is written.
        QTest::newRow("empty plain") << QByteArray() << QByteArray("Q") << 7 << "";
    }

    // Checks both ways, so the table holds exact stored forms as well as round trips.
    void knownCipherTexts() {
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, key);
        QFETCH(int, first);
        QFETCH(QString, cipher);
        QCOMPARE(EncryptBytes(plain, key, first), cipher);
        QCOMPARE(DecryptBytes(cipher, key), plain);
    }

    void cipherLengthCountsCodePageBytes_data() {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<int>("digits");
        // Length is 2 digits for the first value plus 2 per code-page byte. For example "晴窗" is 4
        // bytes, giving 2 + 8 = 10, and "mixed" has 2 + 4 + 2 = 8 bytes, giving 18 digits. Empty
        // text gives 0.
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("one letter") << "a" << 4;
        QTest::newRow("ascii 7") << "Secret1" << 16;
        QTest::newRow("one Chinese") << "晴" << 6;
        QTest::newRow("two Chinese") << "晴窗" << 10;
        QTest::newRow("mixed") << "ab晴窗12" << 2 + 2 * (4 + 4);
    }

    void cipherLengthCountsCodePageBytes() {
        QFETCH(QString, plain);
        QFETCH(int, digits);
        const QString cipher = EncryptText(plain, kKey);
        QCOMPARE(cipher.size(), digits);
        // Only upper-case hex digits are written, although decryption also accepts lower case.
        static const QRegularExpression upperHex(QStringLiteral("^[0-9A-F]*$"));
        QVERIFY2(upperHex.match(cipher).hasMatch(), qPrintable(cipher));
    }

    void textRoundTrips_data() {
        QTest::addColumn<QString>("plain");
        QTest::newRow("ascii") << "Secret1";
        QTest::newRow("Chinese") << "晴窗影册密码";
        QTest::newRow("mixed") << "abc中文123";
        QTest::newRow("quotes") << "it's \"quoted\"";
        QTest::newRow("symbols") << "~!@#$%^&*()_+{}|:<>?";
        QTest::newRow("ideographic space") << "全角　空格";
        QTest::newRow("euro sign of code page 936") << "€100";
        QTest::newRow("pinyin letter") << "é";
    }

    // Row plains include the code-page euro sign and an accented letter, which must survive the
    // code-page conversion both ways.
    void textRoundTrips() {
        QFETCH(QString, plain);
        QCOMPARE(DecryptText(EncryptText(plain, kKey), kKey), plain);
        // Encrypting with an empty key and decrypting with kKey gives the same text, because an
        // empty key means the default key.
        QCOMPARE(DecryptText(EncryptText(plain, QString()), kKey), plain);
    }

    void cipherUsesCodePageBytes() {
        // "晴" is C7 E7 in code page 936: cipher texts keep their meaning across programs.
        QCOMPARE(DecryptBytes(EncryptText(QStringLiteral("晴"), kKey), QByteArray(kCipherKey)),
                 bytes({0xC7, 0xE7}));
        // A fixed first value of 99 shows that the text-level decrypt reads any first value, not
        // only those chosen at random.
        QCOMPARE(DecryptText(EncryptBytes(bytes({0xC7, 0xE7}), QByteArray(kCipherKey), 99), kKey),
                 QStringLiteral("晴"));
    }

    void twoEncryptionsDiffer() {
        const QString plain = QStringLiteral("Secret1");
        QSet<QString> ciphers;
        for (int i = 0; i < 8; ++i) {
            const QString cipher = EncryptText(plain, kKey);
            QCOMPARE(DecryptText(cipher, kKey), plain);
            ciphers.insert(cipher);
        }
        // Eight equal first values out of 256 would be a broken random source.
        QVERIFY(ciphers.size() > 1);
    }

    // Decryption accepts lower-case hex and ignores one trailing odd digit. A cipher holding only
    // its first pair, or nothing at all, decrypts to an empty text.
    void decryptAcceptsStoredForms() {
        const QString plain = QStringLiteral("Pass晴9");
        const QString cipher = EncryptText(plain, kKey);
        QCOMPARE(DecryptText(cipher.toLower(), kKey), plain);
        QCOMPARE(DecryptText(cipher + QLatin1Char('7'), kKey), plain);
        QCOMPARE(DecryptText(cipher.toLower() + QLatin1Char('f'), kKey), plain);
        QCOMPARE(DecryptText(QStringLiteral("A"), kKey), QString());
        QCOMPARE(DecryptText(QStringLiteral("A3"), kKey), QString());
        QCOMPARE(DecryptText(QString(), kKey), QString());
    }

    void decryptRefusesDamagedCipher_data() {
        QTest::addColumn<QString>("cipher");
        // Rows cover a non-hex digit in the first pair, in a later pair, a blank, and a minus
        // sign. All of these must throw, not be skipped.
        QTest::newRow("first pair") << "G01234";
        QTest::newRow("later pair") << "10122Z";
        QTest::newRow("blank inside") << "10 234";
        QTest::newRow("sign") << "10-1";
        // Valid hex whose bytes (a lone FF) are no code-page 936 text.
        QTest::newRow("not a text") << EncryptBytes(bytes({0xFF}), QByteArray(kCipherKey), 3);
        // A lone lead byte C7 is only half of the two-byte character 晴, so the bytes decode but
        // give no complete text.
        QTest::newRow("half a character") << EncryptBytes(bytes({0xC7}), QByteArray(kCipherKey), 3);
    }

    void decryptRefusesDamagedCipher() {
        QFETCH(QString, cipher);
        // CipherError is the store's own exception, separate from the db::DbError thrown by the
        // database layer.
        QVERIFY_THROWS_EXCEPTION(CipherError, DecryptText(cipher, kKey));
    }

    void encryptRefusesWhatTheCodePageCannotHold_data() {
        QTest::addColumn<QString>("plain");
        QTest::newRow("emoji") << "pass😀";
        QTest::newRow("Hangul") << "한";
        QTest::newRow("Thai") << "ก";
        QTest::newRow("nul") << QString(QChar(u'\0'));
        QTest::newRow("lone surrogate") << QString(QChar(0xD800));
    }

    // canEncipher and EncryptText must agree: anything canEncipher refuses makes EncryptText throw
    // rather than store a cipher that cannot round-trip.
    void encryptRefusesWhatTheCodePageCannotHold() {
        QFETCH(QString, plain);
        QVERIFY(!canEncipher(plain));
        QVERIFY_THROWS_EXCEPTION(CipherError, EncryptText(plain, kKey));
        // The positive control shows that canEncipher is not simply false for all non-ASCII text.
        QVERIFY(canEncipher(QStringLiteral("晴窗abc")));
        // EncryptBytes refuses a zero byte even after a valid byte, which is why the byte loops
        // above start at 1.
        QVERIFY_THROWS_EXCEPTION(CipherError, EncryptBytes(bytes({65, 0}), QByteArray(kCipherKey)));
    }

    // ---- the password row ----

    void firstSettingInsertsTheRow() {
        // With no row, readPasswordCipher gives no value and the library counts as unprotected.
        QVERIFY(!readPasswordCipher(m_conn).has_value());
        QVERIFY(!isPasswordProtected(m_conn));
        setPassword(m_conn, QStringLiteral("Secret1"));
        const PasswordRow row = passwordRows();
        QCOMPARE(row.count, 1);
        // The first setting inserts one row with parent_id 0 and the fixed meaning text, the same
        // values storeCipherDirectly writes.
        QCOMPARE(row.parentId, 0);
        QCOMPARE(row.meaning, QStringLiteral("用户密码"));
        QCOMPARE(DecryptText(row.pvalue, kKey), QStringLiteral("Secret1"));
        QCOMPARE(readPasswordCipher(m_conn).value(), row.pvalue);
        QVERIFY(isPasswordProtected(m_conn));
    }

    void secondSettingUpdatesTheRow() {
        // A row of another domain sits next to the password row, so the test can show that updates
        // only touch the password domain.
        m_conn.execute(
            QStringLiteral("insert into parameter(parent_id,pvalue,domain_no,meaning) "
                           "values(0,'100','缩放比例','')"));
        setPassword(m_conn, QStringLiteral("first"));
        setPassword(m_conn, QStringLiteral("第二个"));
        const PasswordRow row = passwordRows();
        // Setting twice still leaves one row, so the second call updates the row instead of
        // inserting a new one.
        QCOMPARE(row.count, 1);
        QCOMPARE(DecryptText(row.pvalue, kKey), QStringLiteral("第二个"));
        db::Query q(&m_conn);
        q.setSql(QStringLiteral("select * from parameter where domain_no = '缩放比例'"));
        q.open();
        QCOMPARE(q.asText(QStringLiteral("pvalue")), QStringLiteral("100"));
    }

    // An empty password keeps the row but empties pvalue, and protection then reads as off.
    void emptyPasswordRemovesProtection() {
        setPassword(m_conn, QStringLiteral("Secret1"));
        QVERIFY(isPasswordProtected(m_conn));
        setPassword(m_conn, QString());
        const PasswordRow row = passwordRows();
        QCOMPARE(row.count, 1);
        QCOMPARE(row.pvalue, QString());
        QVERIFY(!isPasswordProtected(m_conn));
        // The start-up check then asks for nothing (a dialog here would time the test out).
        QVERIFY(checkPasswordAtStartup(nullptr, m_conn));
    }

    void quoteInPasswordSurvives() {
        // Cipher texts are hex, but the statement still quotes them; the password itself is
        // what the user typed, quote and all.
        setPassword(m_conn, QStringLiteral("it's'"));
        // The row is read back through the same SQL path, so a quote inside the plain text must
        // not break the stored cipher.
        QCOMPARE(DecryptText(passwordRows().pvalue, kKey), QStringLiteral("it's'"));
    }

    void protectionFollowsTheStoredCipher_data() {
        QTest::addColumn<QString>("cipher");
        QTest::addColumn<bool>("protectedLibrary");
        QTest::newRow("empty cipher") << QString() << false;
        QTest::newRow("cipher of a password") << EncryptText(QStringLiteral("x"), kKey) << true;
        // A stored text holding only the random pair counts as no password, but a damaged cipher
        // counts as protected, so damage cannot turn protection off.
        QTest::newRow("only the random pair") << "A7" << false;
        QTest::newRow("damaged cipher") << "A7ZZ" << true;
    }

    void protectionFollowsTheStoredCipher() {
        QFETCH(QString, cipher);
        QFETCH(bool, protectedLibrary);
        storeCipherDirectly(cipher);
        QCOMPARE(isPasswordProtected(m_conn), protectedLibrary);
    }

    // On a read-only connection setPassword throws DbError. After reopening read-write, the stored
    // cipher is unchanged.
    void readOnlyLibraryRefusesAPassword() {
        setPassword(m_conn, QStringLiteral("before"));
        const QString stored = passwordRows().pvalue;
        openLibrary(db::kReadOnlyConnection);
        QVERIFY(m_conn.readOnly());
        QVERIFY_THROWS_EXCEPTION(db::DbError, setPassword(m_conn, QStringLiteral("after")));
        openLibrary(db::kReadWriteConnection);
        QCOMPARE(passwordRows().pvalue, stored);
    }

    // Without the table both setting and checking throw DbError, so a broken library is not
    // treated as one without a password.
    void missingTableIsAnEngineError() {
        m_conn.execute(QStringLiteral("drop table parameter"));
        QVERIFY_THROWS_EXCEPTION(db::DbError, setPassword(m_conn, QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(db::DbError, isPasswordProtected(m_conn));
    }

    // ---- the login window ----

    void loginLayout() {
        // The window geometry, button texts, default button and initial focus are checked on a
        // window that is shown but never given a cipher.
        TFrm_Login login;
        login.show();
        QCOMPARE(login.windowTitle(), QStringLiteral("请输入访问密码"));
        QCOMPARE(login.size(), QSize(387, 242));
        auto* edit = login.findChild<QLineEdit*>(QStringLiteral("edtPassword"));
        auto* ok = login.findChild<QPushButton*>(QStringLiteral("BtnOK"));
        auto* close = login.findChild<QPushButton*>(QStringLiteral("BtnCLose"));
        QVERIFY(edit && ok && close);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QCOMPARE(edit->geometry(), QRect(144, 124, 155, 20));
        QCOMPARE(ok->text(), QStringLiteral("确定(&O)"));
        QCOMPARE(close->text(), QStringLiteral("退出(&C)"));
        QCOMPARE(ok->geometry(), QRect(90, 194, 80, 28));
        QCOMPARE(close->geometry(), QRect(225, 194, 80, 28));
        // OK is the default button, which is why Return in the field confirms the entry (see
        // loginKeys).
        QVERIFY(ok->isDefault());
        QVERIFY(!close->isDefault());
        QCOMPARE(login.focusWidget(), edit);
        QStringList texts;
        for (const QLabel* label : login.findChildren<QLabel*>()) texts << label->text();
        QVERIFY(texts.contains(QStringLiteral("欢迎使用晴窗影册")));
        QVERIFY(texts.contains(QStringLiteral("请输入您的访问密码：（注意密码区分大小写）")));
        // The same label text appears on two labels, so the count check, not contains, catches a
        // missing one.
        QCOMPARE(texts.count(QStringLiteral("密  码：")), 2);
    }

    void loginTries_data() {
        QTest::addColumn<QString>("cipher");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("notices");
        const QString secret = EncryptText(QStringLiteral("Secret1"), kKey);
        // Each row gives the stored cipher, the entries typed in order, whether the window ends
        // accepted, and the notices expected in order.
        QTest::newRow("right at once") << secret << QStringList{"Secret1"} << true << QStringList{};
        // An empty entry counts as a wrong try like any other.
        QTest::newRow("wrong twice then right") << secret << QStringList{"secret1", "", "Secret1"}
                                                << true << QStringList{kWrong, kWrong};
        // After the third wrong entry the window closes rejected, and its last notice is
        // kThreeTimes instead of kWrong.
        QTest::newRow("three wrong") << secret << QStringList{"a", "b", "c"} << false
                                     << QStringList{kWrong, kWrong, kThreeTimes};
        // Leading and trailing blanks, a tab included, are removed before comparing, but a blank
        // inside the password is not.
        QTest::newRow("blanks around")
            << secret << QStringList{"  Secret1 \t"} << true << QStringList{};
        QTest::newRow("inner blank matters")
            << secret << QStringList{"Secret 1", "Secret1"} << true << QStringList{kWrong};
        // Comparison is case-sensitive: "ABC" and "Abc" both fail against "abc".
        QTest::newRow("lower-case password typed upper-case")
            << EncryptText(QStringLiteral("abc"), kKey) << QStringList{"ABC", "Abc", "abc"} << true
            << QStringList{kWrong, kWrong};
        QTest::newRow("Chinese password") << EncryptText(QStringLiteral("晴窗123"), kKey)
                                          << QStringList{"晴窗123"} << true << QStringList{};
        // A trailing odd digit in the stored cipher is ignored, as in decryptAcceptsStoredForms.
        QTest::newRow("stored with trailing digit")
            << secret + QLatin1Char('5') << QStringList{"Secret1"} << true << QStringList{};
        // A cipher that cannot be decrypted opens nothing: an empty entry, the cipher text itself
        // and part of it all count as wrong.
        QTest::newRow("damaged cipher opens nothing")
            << "10ZZ" << QStringList{"", "10ZZ", "ZZ"} << false
            << QStringList{kWrong, kWrong, kThreeTimes};
    }

    void loginTries() {
        QFETCH(QString, cipher);
        QFETCH(QStringList, entries);
        QFETCH(bool, accepted);
        QFETCH(QStringList, notices);
        TFrm_Login login;
        login.SetCipher(cipher);
        login.show();
        for (const QString& entry : entries) {
            // Fails if the window closed early, for example on the second wrong entry instead of
            // the third.
            QVERIFY2(login.isVisible(), "closed before the last entry");
            typeAndConfirm(&login, entry);
        }
        QVERIFY(!login.isVisible());
        QCOMPARE(login.result(), accepted ? QDialog::Accepted : QDialog::Rejected);
        QCOMPARE(noticeTexts(), notices);
        // Every login notice has kind 1.
        for (const ui::NoticeRecord& record : ui::noticeHistory()) QCOMPARE(record.kind, 1);
    }

    void loginKeys() {
        const QString cipher = EncryptText(QStringLiteral("pw"), kKey);
        {
            // Enter in the field presses the default button.
            TFrm_Login login;
            login.SetCipher(cipher);
            login.show();
            // Waits until the window is active, so keyboard focus and the default-button handling
            // of Return work as they do for a user.
            QVERIFY(QTest::qWaitForWindowActive(&login));
            auto* edit = login.findChild<QLineEdit*>(QStringLiteral("edtPassword"));
            edit->setFocus();
            QTest::keyClicks(edit, QStringLiteral("nope"));
            QTest::keyClick(edit, Qt::Key_Return);
            QVERIFY(login.isVisible());
            // wrongCount counts failed tries. Return on the wrong entry raised it to 1 and the
            // window stayed open.
            QCOMPARE(login.wrongCount(), 1);
            edit->setText(QStringLiteral("pw"));
            QTest::keyClick(edit, Qt::Key_Return);
            QCOMPARE(login.result(), QDialog::Accepted);
        }
        {
            TFrm_Login login;
            login.SetCipher(cipher);
            login.show();
            QVERIFY(QTest::qWaitForWindowActive(&login));
            // Escape rejects the window without counting a wrong try and without a notice.
            QTest::keyClick(login.findChild<QLineEdit*>(QStringLiteral("edtPassword")),
                            Qt::Key_Escape);
            QVERIFY(!login.isVisible());
            QCOMPARE(login.result(), QDialog::Rejected);
        }
        {
            TFrm_Login login;
            login.SetCipher(cipher);
            login.show();
            // The Close button rejects without counting a wrong try.
            login.findChild<QPushButton*>(QStringLiteral("BtnCLose"))->click();
            QCOMPARE(login.result(), QDialog::Rejected);
            QCOMPARE(login.wrongCount(), 0);
        }
        // The history was not cleared between the three windows, so this single kWrong is the one
        // from the first window.
        QCOMPARE(noticeTexts(), QStringList{kWrong});
    }

    void startupCheck() {
        // No row: nothing is asked.
        QVERIFY(checkPasswordAtStartup(nullptr, m_conn));

        // From here the start-up check opens the login window modally. Each whenModal handler
        // answers the window opened by the next check.
        setPassword(m_conn, QStringLiteral("Secret1"));
        testsupport::whenModal("QDialog", [](QWidget* login) {
            typeAndConfirm(login, QStringLiteral("wrong"));
            // Trimmed, this entry matches, so the check returns true after one wrong try.
            typeAndConfirm(login, QStringLiteral(" Secret1 "));
        });
        QVERIFY(checkPasswordAtStartup(nullptr, m_conn));
        QCOMPARE(noticeTexts(), QStringList{kWrong});

        // Cleared so the next comparison sees only this round's notices.
        ui::clearNoticeHistory();
        testsupport::whenModal("QDialog", [](QWidget* login) {
            for (const char* entry : {"1", "2", "3"}) typeAndConfirm(login, QLatin1String(entry));
        });
        QVERIFY(!checkPasswordAtStartup(nullptr, m_conn));
        QCOMPARE(noticeTexts(), (QStringList{kWrong, kWrong, kThreeTimes}));

        // Closing the window without typing makes the start-up check return false, the same as
        // three failures.
        testsupport::whenModal("QDialog", [](QWidget* login) {
            login->findChild<QPushButton*>(QStringLiteral("BtnCLose"))->click();
        });
        QVERIFY(!checkPasswordAtStartup(nullptr, m_conn));
    }

    void startupCheckWithDamagedCipher() {
        storeCipherDirectly(QStringLiteral("12XY34"));
        QList<ui::dialogs::Request> asked;
        // The responder records every request and returns a default answer, so no real message box
        // opens.
        ui::dialogs::setResponder([&asked](const ui::dialogs::Request& request) {
            asked << request;
            return ui::dialogs::Answer{};
        });
        // A damaged cipher makes the check fail with a single warning instead of a login window.
        // The warning text includes the bad characters.
        QVERIFY(!checkPasswordAtStartup(nullptr, m_conn));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().title, QStringLiteral("提示信息"));
        QCOMPARE(asked.first().icon, QMessageBox::Warning);
        QVERIFY2(asked.first().text.contains(QStringLiteral("XY")), qPrintable(asked.first().text));
    }

    // ---- the set-password window ----

    void setPwdLayout() {
        // Layout checks like loginLayout. Edit2 is checked only for its position, not its size.
        TFrm_SetPwd dialog;
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("设置照片库访问密码"));
        QCOMPARE(dialog.size(), QSize(319, 177));
        auto* edit1 = dialog.findChild<QLineEdit*>(QStringLiteral("Edit1"));
        auto* edit2 = dialog.findChild<QLineEdit*>(QStringLiteral("Edit2"));
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("BtnOK"));
        auto* close = dialog.findChild<QPushButton*>(QStringLiteral("BtnClose"));
        QVERIFY(edit1 && edit2 && ok && close);
        QCOMPARE(edit1->echoMode(), QLineEdit::Password);
        QCOMPARE(edit2->echoMode(), QLineEdit::Password);
        QCOMPARE(edit1->geometry(), QRect(88, 51, 177, 20));
        QCOMPARE(edit2->geometry().topLeft(), QPoint(88, 83));
        QCOMPARE(ok->text(), QStringLiteral("确认(&O)"));
        QCOMPARE(close->text(), QStringLiteral("取消(&C)"));
        QCOMPARE(ok->geometry(), QRect(56, 131, 80, 26));
        QCOMPARE(close->geometry(), QRect(192, 131, 80, 26));
        QStringList texts;
        for (const QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
        for (const char* text : {"请输入照片库访问密码：", "口令：", "确认："})
            QVERIFY2(texts.contains(QString::fromUtf8(text)), text);
    }

    void setPwdEntries_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("notice");
        // Each row gives the two entries, whether the dialog accepts, the stored password when it
        // does, and the single expected notice when it does not.
        QTest::newRow("differ") << "abc"
                                << "abd" << false << QString() << kMismatch;
        // Comparison is case-sensitive, so these entries do not agree.
        QTest::newRow("case differs") << "abc"
                                      << "ABC" << false << QString() << kMismatch;
        QTest::newRow("one empty") << "abc"
                                   << "" << false << QString() << kMismatch;
        QTest::newRow("agree") << "Secret1"
                               << "Secret1" << true << "Secret1" << QString();
        // Both entries are trimmed before comparing. The trimmed text, with its inner blank, is
        // the password.
        QTest::newRow("agree up to blanks") << "  晴窗 1 "
                                            << "晴窗 1" << true << "晴窗 1" << QString();
        // A blank second field trims to empty and matches the empty first one, so clearing the
        // password is accepted.
        QTest::newRow("both empty") << ""
                                    << "  " << true << "" << QString();
        // Entries that agree but cannot be written in the code page get their own notice instead
        // of kMismatch.
        QTest::newRow("no code-page form")
            << "a😀"
            << "a😀" << false << QString()
            << QStringLiteral("密码中含有无法保存的字符，请换用其他字符！");
    }

    void setPwdEntries() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, accepted);
        QFETCH(QString, password);
        QFETCH(QString, notice);
        TFrm_SetPwd dialog;
        dialog.show();
        fillSetPwd(&dialog, first, second);
        dialog.findChild<QPushButton*>(QStringLiteral("BtnOK"))->click();
        // An accepted dialog closes. A refused one stays open so the user can correct the entries.
        QCOMPARE(dialog.isVisible(), !accepted);
        if (accepted) {
            QCOMPARE(dialog.result(), QDialog::Accepted);
            QCOMPARE(dialog.password(), password);
            QVERIFY(ui::noticeHistory().isEmpty());
        } else {
            QCOMPARE(noticeTexts(), QStringList{notice});
            // The user may correct the entries and confirm again.
            fillSetPwd(&dialog, QStringLiteral("ok"), QStringLiteral("ok"));
            dialog.findChild<QPushButton*>(QStringLiteral("BtnOK"))->click();
            QCOMPARE(dialog.result(), QDialog::Accepted);
        }
    }

    void setPwdEnterMovesBetweenFields() {
        TFrm_SetPwd dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto* edit1 = dialog.findChild<QLineEdit*>(QStringLiteral("Edit1"));
        auto* edit2 = dialog.findChild<QLineEdit*>(QStringLiteral("Edit2"));
        QCOMPARE(dialog.focusWidget(), edit1);
        QTest::keyClicks(edit1, QStringLiteral("abc"));
        // Return in the first field moves focus to the second instead of confirming, so no
        // mismatch notice appears for a half-filled form.
        QTest::keyClick(edit1, Qt::Key_Return);
        QCOMPARE(dialog.focusWidget(), edit2);
        QVERIFY(dialog.isVisible());
        QVERIFY(ui::noticeHistory().isEmpty());
    }

    void setPasswordCommand() {
        // Cancel changes nothing.
        QFile library(m_path);
        // The whole file is kept to show that Cancel writes nothing, not even an empty row.
        QVERIFY(library.open(QIODevice::ReadOnly));
        const QByteArray before = library.readAll();
        testsupport::whenModal("QDialog", [](QWidget* dialog) {
            fillSetPwd(dialog, QStringLiteral("x"), QStringLiteral("x"));
            dialog->findChild<QPushButton*>(QStringLiteral("BtnClose"))->click();
        });
        // The command returns false when the dialog is cancelled.
        QVERIFY(!runSetPasswordCommand(nullptr, m_conn));
        QCOMPARE(passwordRows().count, 0);
        QVERIFY(library.seek(0));
        QVERIFY(library.readAll() == before);

        // A mismatch first, then agreeing entries: the trimmed first entry is stored.
        testsupport::whenModal("QDialog", [](QWidget* dialog) {
            // The quote is part of the password. Entries that differ only in case give kMismatch
            // first, then the second round agrees.
            fillSetPwd(dialog, QStringLiteral("O'Neil"), QStringLiteral("o'neil"));
            dialog->findChild<QPushButton*>(QStringLiteral("BtnOK"))->click();
            fillSetPwd(dialog, QStringLiteral(" O'Neil "), QStringLiteral("O'Neil"));
            dialog->findChild<QPushButton*>(QStringLiteral("BtnOK"))->click();
        });
        QVERIFY(runSetPasswordCommand(nullptr, m_conn));
        QCOMPARE(noticeTexts(), QStringList{kMismatch});
        PasswordRow row = passwordRows();
        QCOMPARE(row.count, 1);
        QCOMPARE(DecryptText(row.pvalue, kKey), QStringLiteral("O'Neil"));

        // Both fields empty on a protected library: the protection is gone.
        testsupport::whenModal("QDialog", [](QWidget* dialog) {
            // Clicking OK with both fields empty confirms an empty password on a protected
            // library.
            dialog->findChild<QPushButton*>(QStringLiteral("BtnOK"))->click();
        });
        QVERIFY(runSetPasswordCommand(nullptr, m_conn));
        row = passwordRows();
        QCOMPARE(row.count, 1);
        QCOMPARE(row.pvalue, QString());
        // With an empty pvalue the start-up check passes without a handler, so no login window was
        // opened.
        QVERIFY(checkPasswordAtStartup(nullptr, m_conn));
    }

    void setPasswordCommandOnReadOnlyLibrary() {
        // The dialog is accepted first. The read-only connection then makes the write throw
        // DbError.
        openLibrary(db::kReadOnlyConnection);
        testsupport::whenModal("QDialog", [](QWidget* dialog) {
            fillSetPwd(dialog, QStringLiteral("x"), QStringLiteral("x"));
            dialog->findChild<QPushButton*>(QStringLiteral("BtnOK"))->click();
        });
        QVERIFY_THROWS_EXCEPTION(db::DbError, runSetPasswordCommand(nullptr, m_conn));
        // No modal window is left open after the exception.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        openLibrary(db::kReadWriteConnection);
        // Nothing was written, as seen after reopening read-write.
        QCOMPARE(passwordRows().count, 0);
    }
};

// Creates the application and runs every private slot, with init before each test and cleanup
// after it.
QTEST_MAIN(TestPassword)
#include "test_password.moc"
