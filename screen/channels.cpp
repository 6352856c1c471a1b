// The text channels of the console (declared with it in screen/console.h, which they share the
// I/O status with): the console, the printer and disk files, with failures kept as a pending
// status instead of stopping the program.
#include <cerrno>

#include "screen/console.h"
#include "screen/numbers.h"

namespace dv {

namespace {

// The three open calls share this path and differ only in the mode. A console channel needs no
// stream, and a pending status blocks the open until TakeIoStatus clears it.
void OpenWith(Console& con, TextChannel& channel, StreamMode mode) {
  if (con.ioStatus != 0 || channel.isConsole) return;
  // The old stream goes first, so a failed open leaves the channel without one and later writes
  // cannot reach the previous output.
  channel.stream.reset();
  std::unique_ptr<ChannelStream> stream;
  const int status = con.platform.OpenStream(channel.name, mode, stream);
  if (status != 0) {
    con.ioStatus = status;
    return;
  }
  channel.stream = std::move(stream);
}

void WriteBytes(Console& con, TextChannel& channel, std::string_view bytes) {
  // Empty text returns before the stream test, so it leaves no EBADF even on a channel that is not
  // open.
  if (con.ioStatus != 0 || bytes.empty()) return;
  if (channel.isConsole) {
    for (unsigned char c : bytes) ConsoleWriteByte(con, c);
    return;
  }
  if (!channel.stream) {
    con.ioStatus = EBADF;  // not open
    return;
  }
  const int status =
      channel.stream->Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  if (status != 0) con.ioStatus = status;
}

}  // namespace

void BindChannel(TextChannel& channel, std::string_view name) {
  // Rebinding drops an open stream without calling Close, so no close status is recorded; call
  // CloseChannel first where that matters.
  channel.stream.reset();
  channel.isConsole = false;
  channel.name.assign(name.substr(0, kMaxString));
}

void CreateChannel(Console& con, TextChannel& channel) { OpenWith(con, channel, StreamMode::Create); }

void CreateNewChannel(Console& con, TextChannel& channel) {
  OpenWith(con, channel, StreamMode::CreateNew);
}

void OpenChannel(Console& con, TextChannel& channel) { OpenWith(con, channel, StreamMode::Probe); }

void CloseChannel(Console& con, TextChannel& channel) {
  if (channel.isConsole || !channel.stream) return;
  const int status = channel.stream->Close();
  channel.stream.reset();
  // The stream is closed even while a status is pending, but the earlier failure wins: a write
  // that left 28 followed by a close returning 5 still reports 28.
  if (status != 0 && con.ioStatus == 0) con.ioStatus = status;
}

void FlushChannel(Console& con, TextChannel& channel) {
  if (con.ioStatus != 0 || channel.isConsole || !channel.stream) return;
  const int status = channel.stream->Flush();
  if (status != 0) con.ioStatus = status;
}

bool ChannelBusy(Console& con, TextChannel& channel, int waitMs) {
  if (channel.isConsole || !channel.stream) return false;
  FlushChannel(con, channel);
  // Busy is asked even when the flush failed; that failure stays in ioStatus for the caller to
  // take.
  return channel.stream->Busy(waitMs);
}

void AbandonChannel(TextChannel& channel) {
  if (!channel.isConsole) channel.stream.reset();
}

void CancelChannel(TextChannel& channel) {
  // The stream stays in the channel, so ChannelBusy, CloseChannel or AbandonChannel can still
  // follow.
  if (!channel.isConsole && channel.stream) channel.stream->Cancel();
}

void WriteChar(Console& con, TextChannel& channel, std::uint8_t c) {
  const char b = static_cast<char>(c);
  WriteBytes(con, channel, std::string_view(&b, 1));
}

void WriteText(Console& con, TextChannel& channel, std::string_view text) {
  WriteBytes(con, channel, text);
}

void WriteNumber(Console& con, TextChannel& channel, std::int32_t value, int minimumWidth) {
  WriteBytes(con, channel, NumberToText(value, minimumWidth));
}

// On the console LF keeps the column, so CR is needed to return to column 1.
void WriteLineEnd(Console& con, TextChannel& channel) { WriteBytes(con, channel, "\r\n"); }

// Taking the status also clears it, which lets opens, writes and flushes work again.
int TakeIoStatus(Console& con) {
  const int status = con.ioStatus;
  con.ioStatus = 0;
  return status;
}

}  // namespace dv
