/*
 * Decodes JPEG through libjpeg's classic API, with errors that leave by longjmp.
 * decodeJpegWithLibjpeg puts all mutable state in one heap State, installs onError and onMessage,
 * and arms setjmp before run reads the header, sets the scale and reads scanlines. A fatal error
 * jumps back with its text saved in State. Either way the decompressor is destroyed, a recorded
 * truncation becomes an error, and the image is scaled to fit maxSize.
 */
#include "platform/image/codecs/JpegLibDecoder.h"

#include <QSysInfo>

#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/image/codecs/JpegCodec.h"

namespace image::detail {

namespace {

// The same byte-order choice as kRgb32Format on the TurboJPEG path, so the rows land directly in
// RGB32 QImage memory.
constexpr J_COLOR_SPACE kRgb32Space =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// Everything the decode changes lives here, on the heap: after a longjmp back into
// decodeJpegWithLibjpeg only the (unchanged) pointer to it is read.
struct State {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    std::jmp_buf jump{};
    bool truncated = false;
    char message[JMSG_LENGTH_MAX] = {};
    QImage image;
    QByteArray cmyk;
    Decoded result;
};

State* stateOf(j_common_ptr cinfo) {
    return reinterpret_cast<State*>(cinfo->client_data);
}

[[noreturn]] void onError(j_common_ptr cinfo) {
    State* state = stateOf(cinfo);
    (*cinfo->err->format_message)(cinfo, state->message);
    // The jump skips run's remaining code and any local destructors, which is why every object
    // that changes during decoding lives in State.
    std::longjmp(state->jump, 1);
}

// Warnings are tolerated, as on the TurboJPEG path, except running out of data: libjpeg
// then pads the picture with grey and calls it done.
void onMessage(j_common_ptr cinfo, int level) {
    // A negative level is a warning. Only the premature-end warning is recorded; replacing
    // emit_message also keeps libjpeg from printing other warnings.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        stateOf(cinfo)->truncated = true;
}

// The decode proper; errors leave through onError.
void run(State& s, const QByteArray& data, const QSize& maxSize, bool fast) {
    jpeg_decompress_struct& cinfo = s.cinfo;
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    // TRUE demands an image, so a tables-only stream is an error through onError.
    jpeg_read_header(&cinfo, TRUE);
    const QSize full(int(cinfo.image_width), int(cinfo.image_height));
    // fullSize is set as soon as the header is read; decodeJpeg uses a valid fullSize to tell that
    // this decoder understood the file, even when later steps fail.
    s.result.fullSize = full;
    const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    s.result.format = pixelFormatFor(grey ? PixelKind::Grey8 : PixelKind::Rgb24);

    // Asks for the same n/8 reduction that the TurboJPEG path uses.
    cinfo.scale_num = unsigned(jpegScaleEighths(full, maxSize));
    cinfo.scale_denom = 8;
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : kRgb32Space;
    if (fast) {
        cinfo.dct_method = JDCT_IFAST;
        cinfo.do_fancy_upsampling = FALSE;
    }
    jpeg_start_decompress(&cinfo);
    // output_width and output_height already include the reduction, and are set by
    // jpeg_start_decompress.
    const int width = int(cinfo.output_width);
    const int height = int(cinfo.output_height);
    unsigned char* target = nullptr;
    qsizetype pitch = 0;
    if (cmyk) {
        s.cmyk.resize(qsizetype(width) * height * 4);
        target = reinterpret_cast<unsigned char*>(s.cmyk.data());
        pitch = qsizetype(width) * 4;
    } else {
        s.image = QImage(width, height, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
        target = s.image.bits();
        pitch = s.image.bytesPerLine();
    }
    // A QImage that could not be allocated is null and has no bits.
    if (!target) {
        s.result.error = QStringLiteral("内存不足，无法解码 %1×%2 的 JPEG 图像")
                             .arg(full.width())
                             .arg(full.height());
        return;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = target + pitch * qsizetype(cinfo.output_scanline);
        // Each row is written at its offset in the target buffer, using the pitch chosen above.
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    if (cmyk)
        s.image = fromInvertedCmyk(s.cmyk, width, height);
}

}  // namespace

Decoded decodeJpegWithLibjpeg(const QByteArray& data, const QSize& maxSize, bool fast) {
    const auto state = std::make_unique<State>();
    state->cinfo.err = jpeg_std_error(&state->errors);
    state->errors.error_exit = onError;
    state->errors.emit_message = onMessage;
    state->cinfo.client_data = state.get();   // kept by jpeg_create_decompress
    // setjmp returns 0 when armed and 1 after onError's longjmp.
    if (setjmp(state->jump) == 0) {
        run(*state, data, maxSize, fast);
    } else {
        state->result.error = QStringLiteral("JPEG 解码失败（%1）").arg(QString::fromLocal8Bit(state->message));
        // A partly decoded image is dropped, so only the error is returned.
        state->image = QImage();
    }
    // Runs on both paths and frees libjpeg's memory for this decode.
    jpeg_destroy_decompress(&state->cinfo);
    Decoded result = std::move(state->result);
    if (!result.error.isEmpty())
        return result;
    // Truncation is reported only when nothing failed first, so a real error message takes
    // precedence.
    if (state->truncated) {
        result.error = QStringLiteral("JPEG 文件不完整（数据被截断）");
        return result;
    }
    result.image = scaledTo(state->image, fittedSize(result.fullSize, maxSize));
    return result;
}

}  // namespace image::detail
