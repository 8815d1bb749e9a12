/*
 * Decodes JPEG bytes held in memory into an RGB888 image. On a fatal error libjpeg calls
 * JumpBackOnError, which stores the message and jumps to the setjmp in DecodeJpeg; the decoder is
 * freed and the exception thrown there, so none has to pass through libjpeg's C frames.
 */
#include "platform/controls/JpegDecoder.h"

#include "platform/core/PlatformError.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace {

struct ReturningErrorManager {
    // Has to stay the first member: libjpeg keeps a pointer to it, which JumpBackOnError casts
    // back to the whole struct.
    jpeg_error_mgr base;
    std::jmp_buf jumpBack;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JumpBackOnError(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ReturningErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jumpBack, 1);
}

} // namespace

QImage DecodeJpeg(const QByteArray& jpeg)
{
    jpeg_decompress_struct info {};
    ReturningErrorManager errors {};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JumpBackOnError;
    QImage image; // declared before setjmp so a jump back finds it in a defined state

    if (setjmp(errors.jumpBack)) {
        jpeg_destroy_decompress(&info);
        throw PlatformError(QStringLiteral("Не удаётся раскодировать JPEG картинку: %1").arg(errors.message));
    }

    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);

    image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                   QImage::Format_RGB888);
    while (info.output_scanline < info.output_height) {
        // Rows are read straight into the image one by one, since QImage pads each to 4 bytes: 5
        // pixels fill 15 of 16.
        JSAMPROW row = image.scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return image;
}
