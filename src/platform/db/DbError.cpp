/*
 * Builds the message of each DbError. An error of this layer keeps its own text. An engine error
 * gets a sentence chosen by its primary result code, then a detail line with the engine's text.
 * std::runtime_error receives the same message, so what() and message() agree.
 */
#include "platform/db/DbError.h"

#include <sqlite3.h>

namespace db {
namespace {

// What the person is told for an engine failure they can do something about; empty for the
// others, whose engine text stands alone.
QString sentenceFor(int engineCode) {
    // An extended code keeps its primary code in the low byte, so SQLITE_IOERR_WRITE masks to
    // SQLITE_IOERR and gets the I/O sentence.
    switch (engineCode & 0xFF) {
        case SQLITE_FULL:
            return QStringLiteral("磁盘空间已满，数据没有写入。请腾出一些磁盘空间后再试。");
        case SQLITE_READONLY:
            return QStringLiteral(
                "文件是只读的，数据没有写入。请检查照片库文件及其所在文件夹是否允许写入。");
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return QStringLiteral(
                "照片库正被另一个程序使用（已锁定）。请关闭其他使用这个照片库的程序后再试。");
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return QStringLiteral("照片库文件已损坏，或者不是照片库文件。"
                                  "请用“修复照片库”修复它，或者从备份恢复。");
        case SQLITE_IOERR:
            return QStringLiteral("读写文件时出现输入输出错误，操作没有完成。"
                                  "请检查磁盘是否正常、文件是否仍在原处，然后再试。");
        case SQLITE_NOMEM:
            return QStringLiteral("内存不足，操作没有完成。请关闭一些程序后再试。");
        case SQLITE_CANTOPEN:
            return QStringLiteral("无法打开照片库文件。请检查文件是否存在、是否允许读写。");
        default:
            return {};
    }
}

QString engineMessage(int engineCode, const QString& engineText) {
    const QString sentence = sentenceFor(engineCode);
    // Codes with no sentence of their own keep the engine's text unchanged, with no detail line.
    if (sentence.isEmpty()) return engineText;
    return sentence + QStringLiteral("\n详细信息：") + engineText;
}

}  // namespace

DbError::DbError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

// Delegating first composes the message; the code is recorded afterwards, and 0 stays the mark of
// an error of this layer.
DbError::DbError(int engineCode, const QString& engineText)
    : DbError(engineMessage(engineCode, engineText)) {
    m_engineCode = engineCode;
}

}  // namespace db
