/*
 * Stream buffers that read and write a descriptor in blocks of 64 KiB and remember the first
 * error. Reading refills the block in underflow; writing collects in the block until Drain hands
 * it to Put, which loops until the bytes are out or an error is set. Once set, an error is never
 * cleared and stops further reads or writes, so the cause can still be asked for after the stream
 * has ended.
 */
#include "cli/standard_streams.h"

#include <fcntl.h>

#include <cerrno>
#include <filesystem>

#include "cli/argument_path.h"

#ifdef _WIN32
#include <io.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace {

constexpr std::size_t kBlock = std::size_t(1) << 16;

std::error_code LastError() { return {errno, std::generic_category()}; }

// Waits until the descriptor can be read or written; false with errno when
// it cannot be waited for.
bool WaitFor([[maybe_unused]] int fd, [[maybe_unused]] bool reading) {
#ifdef _WIN32
  return false;
#else
  // No timeout. A hang-up or error on the descriptor also ends the wait, and the caller's next
  // read or write then reports it.
  pollfd ready{fd, short(reading ? POLLIN : POLLOUT), 0};
  while (::poll(&ready, 1, -1) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
#endif
}

long ReadSome(int fd, char* into, std::size_t count) {
#ifdef _WIN32
  return ::_read(fd, into, unsigned(count));
#else
  return long(::read(fd, into, count));
#endif
}

long WriteSome(int fd, const char* from, std::size_t count) {
#ifdef _WIN32
  return ::_write(fd, from, unsigned(count));
#else
  return long(::write(fd, from, count));
#endif
}

}  // namespace

DescriptorInput::DescriptorInput(int descriptor, bool closed)
    : fd(descriptor), wasClosed(closed), block(kBlock) {
  // With the error set from the start, underflow never reads fd, a number that a file opened later
  // may have been given.
  if (wasClosed) error = std::make_error_code(std::errc::bad_file_descriptor);
}

Status DescriptorInput::Failure() const {
  // Windows gives a program started without it a descriptor that fails so.
  if (wasClosed || error == std::errc::bad_file_descriptor)
    return ::Failure{"standard input is closed", Cause::CannotRead};
  if (error) return Status(Cause::CannotRead, error);
  return Done{};
}

DescriptorInput::int_type DescriptorInput::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (error) return traits_type::eof();
  while (true) {
    const long got = ReadSome(fd, block.data(), block.size());
    if (got > 0) {
      setg(block.data(), block.data(), block.data() + got);
      return traits_type::to_int_type(block[0]);
    }
    if (got == 0) return traits_type::eof();
    if (errno == EINTR) continue;
    // A non-blocking descriptor with nothing yet has a slow writer, not an
    // end: it is waited for.
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, true)) continue;
    // End of file and failure both return eof to the stream; only this stored error lets Failure
    // tell them apart.
    error = LastError();
    return traits_type::eof();
  }
}

DescriptorOutput::DescriptorOutput(int descriptor, bool closed) : fd(descriptor), block(kBlock) {
  if (closed) error = std::make_error_code(std::errc::bad_file_descriptor);
  setp(block.data(), block.data() + block.size());
}

DescriptorOutput::~DescriptorOutput() {
  // The result is lost here, so a caller who needs to know of a failure must flush and check
  // Error() first.
  Drain();
#ifdef _WIN32
  if (owned) ::_close(fd);
#else
  if (owned) ::close(fd);
#endif
}

Result<std::unique_ptr<DescriptorOutput>> DescriptorOutput::Open(const std::string& path) {
#ifdef _WIN32
  const int fd = ::_wopen(ArgumentPath(path).c_str(), _O_WRONLY | _O_BINARY);
#else
  const int fd = ::open(ArgumentPath(path).c_str(), O_WRONLY | O_CLOEXEC);
#endif
  if (fd < 0) return Status(Cause::CannotWrite, LastError());
  auto output = std::make_unique<DescriptorOutput>(fd);
  // Set only here: a descriptor passed to the constructor stays open when the object goes.
  output->owned = true;
  return output;
}

bool DescriptorOutput::Put(const char* data, std::size_t count) {
  while (count > 0 && !error) {
    const long put = WriteSome(fd, data, count);
    // A write may take only part: of 100 bytes with 60 taken, the loop goes on with the last 40.
    if (put > 0) {
      data += put;
      count -= std::size_t(put);
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, false)) {
      continue;
    } else {
      // A write of 0 bytes sets no errno, so it counts as an I/O error instead of looping forever.
      error = put < 0 ? LastError() : std::make_error_code(std::errc::io_error);
    }
  }
  return !error;
}

bool DescriptorOutput::Drain() {
  const std::size_t count = std::size_t(pptr() - pbase());
  // The block is emptied before the write, so after a failure its bytes are dropped and not sent
  // again by a later Drain.
  setp(block.data(), block.data() + block.size());
  return Put(block.data(), count);
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  // An eof argument asks for a flush only; not_eof then returns a value that does not read as
  // failure.
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int DescriptorOutput::sync() { return Drain() ? 0 : -1; }

std::streamsize DescriptorOutput::xsputn(const char* data, std::streamsize count) {
  // What fits goes into the block; a larger piece goes out as it is.
  if (count <= epptr() - pptr()) {
    traits_type::copy(pptr(), data, std::size_t(count));
    pbump(int(count));
    return count;
  }
  // The block goes out first to keep the order: with 10 bytes held and 70,000 arriving, the 10 are
  // written before the 70,000.
  if (!Drain() || !Put(data, std::size_t(count))) return 0;
  return count;
}

Status StreamFailure(const std::istream& in) {
  // A failed DescriptorInput looks like a plain end of input to the istream, so its buffer is
  // asked before bad() is.
  if (const auto* source = dynamic_cast<const DescriptorInput*>(in.rdbuf()))
    return source->Failure();
  if (in.bad()) return Cause::CannotRead;
  return Done{};
}

bool IsStreamFile(const std::string& path) {
  std::error_code error;
  // status follows symbolic links, so /dev/stdout is judged by what it leads to. A missing path
  // gives false.
  const std::filesystem::file_status status = std::filesystem::status(ArgumentPath(path), error);
  if (error) return false;
  return std::filesystem::is_fifo(status) || std::filesystem::is_character_file(status) ||
         std::filesystem::is_socket(status);
}
