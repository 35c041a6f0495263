// The libav encoder behind the multimedia library's CreateEncoder, built as
// a module of its own so that only a program that encodes loads FFmpeg.
#include "QORMMCodecTable.h"
#include "QORTypes.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <new>

namespace {

// One video from start to end: Open once, then AddFrame for each picture, then FinalizeVideo. It
// owns the FFmpeg objects through raw pointers, which Close releases, so copying is disabled to
// prevent a double release.
class LibavEncoder {
 public:
  LibavEncoder() = default;
  LibavEncoder(const LibavEncoder&) = delete;
  LibavEncoder& operator=(const LibavEncoder&) = delete;
  ~LibavEncoder() { Close(); }

  // Returns false at the first step that fails and leaves what was already made to the destructor.
  // Codec settings must come before avcodec_open2, and the stream copies its parameters after it,
  // once the codec has filled them in.
  bool Open(const QORMMCodecOptions& options, const char* file) {
    width_ = int(options.width);
    height_ = int(options.height);
    if (avformat_alloc_output_context2(&format_, nullptr, "mp4", file) < 0 || !format_) return false;
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) return false;
    codec_ = avcodec_alloc_context3(codec);
    if (!codec_) return false;
    const AVRational rate = av_d2q(double(options.frameRate), 100000);
    codec_->width = width_;
    codec_->height = height_;
    codec_->pix_fmt = AV_PIX_FMT_YUV420P;
    codec_->framerate = rate;
    // One tick is one frame: a rate of 25 gives a time base of 1/25, so the frame counter can
    // serve directly as the timestamp.
    codec_->time_base = av_inv_q(rate);
    // MP4 keeps the codec's parameter sets in the file's header and not in the packets, so the
    // coder has to be told before it is opened.
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (av_opt_set(codec_->priv_data, "preset", options.speedPreset, 0) < 0 ||
        av_opt_set(codec_->priv_data, "tune", options.tuning, 0) < 0 ||
        av_opt_set_double(codec_->priv_data, "crf", double(options.quality), 0) < 0)
      return false;
    if (avcodec_open2(codec_, codec, nullptr) < 0) return false;
    stream_ = avformat_new_stream(format_, nullptr);
    if (!stream_ || avcodec_parameters_from_context(stream_->codecpar, codec_) < 0) return false;
    // Only a proposal: avformat_write_header may choose another time base, which is why Send
    // rescales each packet.
    stream_->time_base = codec_->time_base;
    stream_->avg_frame_rate = rate;
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!frame_ || !packet_) return false;
    frame_->format = codec_->pix_fmt;
    frame_->width = width_;
    frame_->height = height_;
    if (av_frame_get_buffer(frame_, 0) < 0) return false;
    scaler_ = sws_getContext(width_, height_, AV_PIX_FMT_RGB24, width_, height_, AV_PIX_FMT_YUV420P,
                             SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!scaler_) return false;
    if (avio_open(&format_->pb, file, AVIO_FLAG_WRITE) < 0) return false;
    if (avformat_write_header(format_, nullptr) < 0) return false;
    // Set only once the header is written, because av_write_trailer needs a header that succeeded.
    open_ = true;
    return true;
  }

  HRESULT AddFrame(const unsigned char* pixels) {
    if (!pixels) return E_POINTER;
    if (!open_) return E_FAIL;
    // The coder may still hold a reference to the previous picture's buffers; this gives the frame
    // buffers of its own before they are overwritten.
    if (av_frame_make_writable(frame_) < 0) return E_FAIL;
    const uint8_t* source[1] = {pixels};
    // Rows are packed without padding: a width of 4 means 12 bytes a row.
    const int stride[1] = {width_ * 3};
    sws_scale(scaler_, source, stride, 0, height_, frame_->data, frame_->linesize);
    frame_->pts = next_++;
    return Send(frame_);
  }

  HRESULT FinalizeVideo() {
    if (!open_) return E_FAIL;
    // A null frame tells the coder that no more input comes, so it releases the pictures it still
    // holds back.
    const HRESULT flushed = Send(nullptr);
    open_ = false;
    // Trailer and close run as separate statements, so a failed flush does not skip them; any
    // failure still fails the whole call.
    const bool trailer = av_write_trailer(format_) >= 0;
    const bool closed = avio_closep(&format_->pb) >= 0;
    return SUCCEEDED(flushed) && trailer && closed ? S_OK : E_FAIL;
  }

 private:
  // One frame may yield no packet or several, so packets are drained until the coder asks for more
  // input or reports its end. Emptying it here also keeps the next send from being turned away for
  // pending output.
  HRESULT Send(AVFrame* frame) {
    if (avcodec_send_frame(codec_, frame) < 0) return E_FAIL;
    for (;;) {
      const int got = avcodec_receive_packet(codec_, packet_);
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return S_OK;
      if (got < 0) return E_FAIL;
      av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
      packet_->stream_index = stream_->index;
      // Takes over the packet's data and leaves the packet blank, ready for the next round.
      if (av_interleaved_write_frame(format_, packet_) < 0) return E_FAIL;
    }
  }

  void Close() {
    // avformat_free_context does not close the file. After FinalizeVideo the pointer is already
    // null, so the file is not closed twice.
    if (format_ && format_->pb) avio_closep(&format_->pb);
    sws_freeContext(scaler_);
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&codec_);
    avformat_free_context(format_);
    format_ = nullptr;
  }

  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVStream* stream_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* scaler_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int64_t next_ = 0;
  bool open_ = false;
};

void* Open(const QORMMCodecOptions* options, const char* file) {
  if (!options || !file) return nullptr;
  av_log_set_level(AV_LOG_ERROR);
  // No exception for lack of memory crosses the C boundary, and the smart pointer destroys a
  // half-opened encoder.
  std::unique_ptr<LibavEncoder> encoder(new (std::nothrow) LibavEncoder);
  if (!encoder || !encoder->Open(*options, file)) return nullptr;
  return encoder.release();
}

// The handle must come from Open and not yet have gone to Close; it is cast without a check.
int32_t AddFrame(void* encoder, const unsigned char* pixels) {
  return static_cast<LibavEncoder*>(encoder)->AddFrame(pixels);
}

int32_t Finalize(void* encoder) { return static_cast<LibavEncoder*>(encoder)->FinalizeVideo(); }

void Close(void* encoder) { delete static_cast<LibavEncoder*>(encoder); }

const QORMMCodecTable kTable = {Open, AddFrame, Finalize, Close};

}  // namespace

// C linkage keeps the symbol's name plain, so dlsym can find it; the table is static and lasts as
// long as the module is loaded.
extern "C" __attribute__((visibility("default"))) const QORMMCodecTable* QORMMCodecEntry() { return &kTable; }
