/*
 * Drives one SANE device: opening and closing it under SaneSession's device count, reading and
 * setting options by name, and scanning. scan repeats sane_start and sane_get_parameters for each
 * frame, checks the parameters, and cuts the data it reads into whole lines, turning each sample
 * into 8 bits. It stops at the frame marked last and builds either a grey image or an RGB32 image
 * from one RGB frame or from separate colour bands. cancel, or a progress callback that returns
 * false, ends the read loop as a cancellation; other problems come back as error text in
 * ScanResult.
 */
#include "platform/scan/Scanner.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <poll.h>
#include <sane/sane.h>

#include <cerrno>

namespace scan {
namespace {

QString statusText(SANE_Status status) { return QString::fromUtf8(sane_strstatus(status)); }

SANE_Handle handleOf(void* handle) { return static_cast<SANE_Handle>(handle); }

// The 8-bit value of sample `index` of a line.
inline uchar sampleAt(const uchar* line, int index, int depth) {
    switch (depth) {
        case 1:  // line art: a set bit is black
            // For example, index 10 reads byte 1 with mask 0x80 >> 2 = 0x20; a set bit gives 0
            // (black).
            return (line[index / 8] & (0x80 >> (index % 8))) ? 0 : 255;
        case 16: {
            quint16 value;
            // memcpy avoids a misaligned 16-bit load; only the high byte is kept, so 0x1234
            // becomes 0x12.
            std::memcpy(&value, line + 2 * index, sizeof value);  // host byte order
            return static_cast<uchar>(value >> 8);
        }
        default:
            return line[index];
    }
}

// Waits until the device has data for a read (or has ended), where its backend offers a
// descriptor to wait on. A backend's helper thread has then started sending before the read,
// so a read that fails and the cancel after it never catch that thread still starting up.
void waitForData(SANE_Handle handle) {
    SANE_Int fd = -1;
    // Backends that offer no descriptor return at once, and the read that follows blocks in the
    // backend instead.
    if (sane_get_select_fd(handle, &fd) != SANE_STATUS_GOOD || fd < 0) return;
    pollfd wanted{fd, POLLIN, 0};
    // Waits with no timeout and retries only when a signal interrupts the wait; any other poll
    // failure just returns.
    while (poll(&wanted, 1, -1) < 0 && errno == EINTR) {
    }
}

// One frame's samples, 8 bits each, `channels` per pixel, row after row.
struct Frame {
    SANE_Frame format = SANE_FRAME_GRAY;
    int width = 0;
    int channels = 1;
    int rows = 0;
    std::vector<uchar> samples;
};

}  // namespace

Scanner::Scanner() = default;

// Closing here keeps SaneSession's open-device count balanced when a Scanner is destroyed while
// still open.
Scanner::~Scanner() { close(); }

bool Scanner::open(const QString& deviceName, QString* error) {
    // Any device already open is closed first, so a Scanner holds at most one handle.
    close();
    if (!m_session.ok()) {
        if (error) *error = m_session.error();
        return false;
    }
    SANE_Handle handle = nullptr;
    const QByteArray name = deviceName.toUtf8();
    const SANE_Status status = sane_open(name.constData(), &handle);
    // Counted only on success, matching the single decrement in close(); SaneState keeps SANE
    // running while this count is above zero.
    if (status == SANE_STATUS_GOOD) SaneSession::deviceOpened();
    if (status != SANE_STATUS_GOOD) {
        if (error)
            *error = QStringLiteral("无法打开扫描设备 ") + deviceName + QStringLiteral("：") +
                     statusText(status);
        return false;
    }
    m_handle = handle;
    m_name = deviceName;
    return true;
}

void Scanner::close() {
    if (!m_handle) return;
    sane_close(handleOf(m_handle));
    SaneSession::deviceClosed();
    m_handle = nullptr;
    m_name.clear();
}

int Scanner::optionIndex(const QString& name) const {
    if (!m_handle) return -1;
    const QByteArray wanted = name.toUtf8();
    // Option 0 is the option count; descriptors may change after a set, so look each time.
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handleOf(m_handle), i);
        if (!d) return -1;
        if (d->name && wanted == d->name) return i;
    }
}

bool Scanner::setOption(const QString& name, const QVariant& value, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("无法设置扫描选项 ") + name + QStringLiteral("：") + why;
        return false;
    };
    const int index = optionIndex(name);
    // -1 means either that no device is open or that no option has that name; m_handle tells
    // which.
    if (index < 0) return fail(m_handle ? QStringLiteral("设备没有此选项") : QStringLiteral("设备未打开"));
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handleOf(m_handle), index);
    if (!SANE_OPTION_IS_ACTIVE(d->cap)) return fail(QStringLiteral("选项当前不可用"));
    if (!SANE_OPTION_IS_SETTABLE(d->cap)) return fail(QStringLiteral("选项不能由程序设置"));

    SANE_Status status = SANE_STATUS_GOOD;
    SANE_Int info = 0;
    switch (d->type) {
        case SANE_TYPE_BOOL: {
            SANE_Bool v = value.toBool() ? SANE_TRUE : SANE_FALSE;
            status = sane_control_option(handleOf(m_handle), index, SANE_ACTION_SET_VALUE, &v, &info);
            break;
        }
        case SANE_TYPE_INT:
        case SANE_TYPE_FIXED: {
            // Only single-word values are handled; array options are refused.
            if (d->size != static_cast<SANE_Int>(sizeof(SANE_Word)))
                return fail(QStringLiteral("不支持数组选项"));
            bool ok = false;
            const double number = value.toDouble(&ok);
            if (!ok) return fail(QStringLiteral("需要一个数值"));
            // INT truncates toward zero (2.7 becomes 2), while FIXED goes through SANE_FIX's
            // fixed-point form.
            SANE_Word v = d->type == SANE_TYPE_INT ? static_cast<SANE_Word>(number) : SANE_FIX(number);
            status = sane_control_option(handleOf(m_handle), index, SANE_ACTION_SET_VALUE, &v, &info);
            break;
        }
        case SANE_TYPE_STRING: {
            const QByteArray text = value.toString().toUtf8();
            // The text and its terminating NUL must fit in the option's size; a size of 8 takes at
            // most 7 bytes.
            if (text.size() + 1 > d->size) return fail(QStringLiteral("文字太长"));
            // The buffer is zero-filled to the full option size, so the backend always finds the
            // text terminated.
            std::vector<char> buffer(static_cast<size_t>(d->size), '\0');
            std::memcpy(buffer.data(), text.constData(), static_cast<size_t>(text.size()));
            status = sane_control_option(handleOf(m_handle), index, SANE_ACTION_SET_VALUE,
                                         buffer.data(), &info);
            break;
        }
        case SANE_TYPE_BUTTON:
            // A button has no value; setting it only triggers it.
            status = sane_control_option(handleOf(m_handle), index, SANE_ACTION_SET_VALUE,
                                         nullptr, &info);
            break;
        default:
            return fail(QStringLiteral("选项不能设置"));
    }
    if (status != SANE_STATUS_GOOD) return fail(statusText(status));
    if (error) error->clear();
    return true;
}

QVariant Scanner::option(const QString& name) const {
    const int index = optionIndex(name);
    if (index < 0) return {};
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handleOf(m_handle), index);
    if (!SANE_OPTION_IS_ACTIVE(d->cap) || d->size <= 0) return {};
    // The extra word makes the buffer hold at least d->size bytes even when the size is not a
    // multiple of a word.
    std::vector<SANE_Word> buffer(static_cast<size_t>(d->size) / sizeof(SANE_Word) + 1, 0);
    if (sane_control_option(handleOf(m_handle), index, SANE_ACTION_GET_VALUE, buffer.data(),
                            nullptr) != SANE_STATUS_GOOD)
        return {};
    switch (d->type) {
        case SANE_TYPE_BOOL: return QVariant(buffer[0] != SANE_FALSE);
        case SANE_TYPE_INT: return QVariant(static_cast<int>(buffer[0]));
        case SANE_TYPE_FIXED: return QVariant(SANE_UNFIX(buffer[0]));
        case SANE_TYPE_STRING: {
            const char* text = reinterpret_cast<const char*>(buffer.data());
            // strnlen stops at the option size even when the backend left the text unterminated.
            return QVariant(QString::fromUtf8(text, static_cast<qsizetype>(
                                                        strnlen(text, static_cast<size_t>(d->size)))));
        }
        default: return {};
    }
}

QStringList Scanner::optionChoices(const QString& name) const {
    QStringList choices;
    const int index = optionIndex(name);
    if (index < 0) return choices;
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handleOf(m_handle), index);
    // Only string-list constraints give choices; ranges and number lists give an empty list.
    if (d->constraint_type != SANE_CONSTRAINT_STRING_LIST) return choices;
    for (const SANE_String_Const* s = d->constraint.string_list; s && *s; ++s)
        choices << QString::fromUtf8(*s);
    return choices;
}

void Scanner::cancel() {
    // The flag is what scan's read loop checks; the device cancel additionally ends any read in
    // progress.
    m_cancelRequested = true;
    if (m_handle) sane_cancel(handleOf(m_handle));
}

ScanResult Scanner::scan(const Progress& progress) {
    ScanResult result;
    if (!m_handle) {
        result.error = QStringLiteral("扫描设备未打开");
        return result;
    }
    SANE_Handle handle = handleOf(m_handle);
    // Cleared at the start, so a cancel made before this scan began has no effect on it.
    m_cancelRequested = false;
    std::vector<Frame> frames;
    // Ends the scan on the device (also after the last frame) and reports how.
    auto finish = [&](SANE_Status status, const QString& context) {
        sane_cancel(handle);
        if (status == SANE_STATUS_CANCELLED || m_cancelRequested) {
            result.cancelled = true;
        } else {
            result.error = context + statusText(status);
        }
        return result;
    };
    // For data this code will not accept: the device is stopped and the given reason is the error.
    auto refuse = [&](const QString& why) {
        sane_cancel(handle);
        result.error = why;
        return result;
    };

    std::vector<uchar> buffer(64 * 1024);
    for (;;) {
        // Each frame starts with its own sane_start; a three-pass scanner starts once per colour
        // band.
        SANE_Status status = sane_start(handle);
        if (status != SANE_STATUS_GOOD) return finish(status, QStringLiteral("无法开始扫描："));
        SANE_Parameters p;
        status = sane_get_parameters(handle, &p);
        if (status != SANE_STATUS_GOOD) return finish(status, QStringLiteral("无法读取扫描参数："));

        Frame frame;
        frame.format = p.format;
        frame.width = p.pixels_per_line;
        switch (p.format) {
            case SANE_FRAME_GRAY:
            case SANE_FRAME_RED:
            case SANE_FRAME_GREEN:
            case SANE_FRAME_BLUE: frame.channels = 1; break;
            case SANE_FRAME_RGB: frame.channels = 3; break;
            default:
                return refuse(QStringLiteral("不支持设备送来的图像格式（帧类型 ") +
                              QString::number(p.format) + u')');
        }
        if (p.depth != 1 && p.depth != 8 && p.depth != 16)
            return refuse(QStringLiteral("不支持每个采样 ") + QString::number(p.depth) +
                          QStringLiteral(" 位的扫描"));
        if (p.depth == 1 && p.format != SANE_FRAME_GRAY)
            return refuse(QStringLiteral("不支持 1 位的彩色扫描"));
        const qint64 samplesPerLine = qint64(frame.width) * frame.channels;
        // For example, 100 RGB pixels at 16 bits need 300 × 16 / 8 = 600 bytes, and 10 line-art
        // pixels need (10 + 7) / 8 = 2 bytes.
        const qint64 neededBytes = (samplesPerLine * p.depth + 7) / 8;
        // bytes_per_line may be larger than the samples need (padding), but never smaller.
        if (frame.width <= 0 || p.bytes_per_line < neededBytes)
            return refuse(QStringLiteral("扫描设备送来的图像参数无效"));
        // Bands are combined pixel by pixel, so every frame must have the first frame's width.
        if (!frames.empty() && frame.width != frames.front().width)
            return refuse(QStringLiteral("扫描设备各次送来的图像宽度不同"));

        // A negative line count means the length is unknown, and progress then receives -1 as the
        // total.
        const qint64 total = p.lines >= 0 ? qint64(p.lines) * p.bytes_per_line : -1;
        if (p.lines > 0)
            frame.samples.reserve(static_cast<size_t>(p.lines) * static_cast<size_t>(samplesPerLine));
        std::vector<uchar> line(static_cast<size_t>(p.bytes_per_line));
        size_t filled = 0;
        qint64 done = 0;
        for (;;) {
            if (m_cancelRequested) return finish(SANE_STATUS_CANCELLED, {});
            SANE_Int length = 0;
            waitForData(handle);
            status = sane_read(handle, buffer.data(), static_cast<SANE_Int>(buffer.size()), &length);
            if (status == SANE_STATUS_EOF) break;
            if (status != SANE_STATUS_GOOD) return finish(status, QStringLiteral("扫描时出错："));
            // Cut the data into lines; a line's padding past its samples is dropped.
            for (SANE_Int at = 0; at < length;) {
                const size_t n = std::min(line.size() - filled, static_cast<size_t>(length - at));
                std::memcpy(line.data() + filled, buffer.data() + at, n);
                filled += n;
                at += static_cast<SANE_Int>(n);
                if (filled < line.size()) continue;
                filled = 0;
                // Lines beyond the announced count are read but dropped.
                if (p.lines >= 0 && frame.rows >= p.lines) continue;  // more than announced
                for (qint64 s = 0; s < samplesPerLine; ++s)
                    frame.samples.push_back(sampleAt(line.data(), static_cast<int>(s), p.depth));
                ++frame.rows;
            }
            done += length;
            // Progress counts bytes across this frame only; a false return is handled like
            // cancel().
            if (progress && !progress(done, total)) {
                m_cancelRequested = true;
                return finish(SANE_STATUS_CANCELLED, {});
            }
        }
        // A frame that ends before one complete line arrives is refused.
        if (frame.rows == 0) return refuse(QStringLiteral("扫描设备没有送来图像数据"));
        frames.push_back(std::move(frame));
        if (p.last_frame) break;
        // A three-pass scanner sends three bands; a device that never says "last" is refused.
        if (frames.size() >= 3) return refuse(QStringLiteral("扫描设备送来的图像帧太多"));
    }
    sane_cancel(handle);  // the scan is complete; SANE wants it ended all the same

    // Assemble: a single grey or RGB frame, or separate colour bands.
    int height = frames.front().rows;
    // The image takes the smallest row count of all frames, so a short band never reads past its
    // samples.
    for (const Frame& f : frames) height = std::min(height, f.rows);
    const int width = frames.front().width;
    const Frame& first = frames.front();
    // A single grey frame stores exactly `width` samples per row, so rows copy straight into the
    // Grayscale8 image.
    if (frames.size() == 1 && first.format == SANE_FRAME_GRAY) {
        QImage image(width, height, QImage::Format_Grayscale8);
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), first.samples.data() + size_t(y) * size_t(width),
                        size_t(width));
        result.image = image;
        return result;
    }
    QImage image(width, height, QImage::Format_RGB32);
    // Black is the starting point, so a channel that no band supplies stays 0.
    image.fill(Qt::black);
    for (const Frame& f : frames) {
        for (int y = 0; y < height; ++y) {
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            // Rows are width × channels samples long: 3 for an RGB frame, 1 for a band or a grey
            // frame.
            const uchar* in = f.samples.data() + size_t(y) * size_t(width) * size_t(f.channels);
            for (int x = 0; x < width; ++x) {
                const QRgb old = out[x];
                switch (f.format) {
                    case SANE_FRAME_RGB: out[x] = qRgb(in[3 * x], in[3 * x + 1], in[3 * x + 2]); break;
                    // A colour band replaces only its own channel and keeps the channels written
                    // by earlier bands.
                    case SANE_FRAME_RED: out[x] = qRgb(in[x], qGreen(old), qBlue(old)); break;
                    case SANE_FRAME_GREEN: out[x] = qRgb(qRed(old), in[x], qBlue(old)); break;
                    case SANE_FRAME_BLUE: out[x] = qRgb(qRed(old), qGreen(old), in[x]); break;
                    // A grey frame among several frames is written into all three channels.
                    default: out[x] = qRgb(in[x], in[x], in[x]); break;
                }
            }
        }
    }
    result.image = image;
    return result;
}

}  // namespace scan
