// A child process for the runner's tests. Options, taken in order:
//   --out N / --err N        write N bytes of the stream's pattern (both streams interleaved)
//   --err-text TEXT          write TEXT on standard error
//   --echo-args ARGS...      write every following argument, each followed by a NUL byte, on standard output
//   --list-fds               write the numbers of the open descriptors on standard output
//   --stdin-identity         write the device and inode of standard input (or "closed")
//   --pid-file PATH          write the process id to PATH (atomically), then go on
//   --ignore-term            ignore SIGTERM from here on
//   --ignore-int             ignore SIGINT from here on
//   --exit-on-int N          exit with status N on SIGINT from here on
//   --pause                  wait until killed
//   --exit N                 exit with status N (default 0)
//   --signal N               end by signal N after everything else
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Byte i of a stream's pattern repeats with the stream's period.
constexpr long periods[3] = {1, 251, 241};

char patternByte(int stream, long index) {
    return stream == 1 ? static_cast<char>(index % 251) : static_cast<char>((index % 241) ^ 0x5a);
}

void writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            std::exit(120);
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
}

// Alternates between the two streams so that a reader that drains one stream only would stall.
void writePatterns(long outBytes, long errBytes) {
    constexpr long chunk = 16 * 1024;
    std::vector<char> buffers[3];
    for (int stream = 1; stream <= 2; ++stream) {
        for (long i = 0; i < chunk + periods[stream]; ++i)
            buffers[stream].push_back(patternByte(stream, i));
    }
    long done[3] = {0, 0, 0};
    const long total[3] = {0, outBytes, errBytes};
    while (done[1] < total[1] || done[2] < total[2]) {
        for (int stream = 1; stream <= 2; ++stream) {
            const long count = std::min(chunk, total[stream] - done[stream]);
            writeAll(stream, buffers[stream].data() + done[stream] % periods[stream], static_cast<size_t>(count));
            done[stream] += count;
        }
    }
}

void listDescriptors() {
    DIR* directory = ::opendir("/dev/fd");
    if (!directory)
        std::exit(121);
    std::string text;
    while (const dirent* entry = ::readdir(directory)) {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == ::dirfd(directory))
            continue;
        text += std::string(entry->d_name) + ' ';
    }
    ::closedir(directory);
    writeAll(1, text.data(), text.size());
}

void writeStdinIdentity() {
    struct stat info {};
    const std::string text = ::fstat(0, &info) == 0 ? std::to_string(info.st_dev) + ':' + std::to_string(info.st_ino)
                                                    : std::string("closed");
    writeAll(1, text.data(), text.size());
}

void writePidFile(const std::string& path) {
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "w");
    if (!file)
        std::exit(122);
    std::fprintf(file, "%ld", static_cast<long>(::getpid()));
    std::fclose(file);
    std::rename(temporary.c_str(), path.c_str());
}

int interruptStatus = 0;

extern "C" void exitOnInterrupt(int) {
    ::_exit(interruptStatus);
}

} // namespace

int main(int argc, char** argv) {
    long outBytes = 0;
    long errBytes = 0;
    int status = 0;
    int signalNumber = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (option == "--echo-args") {
            for (int j = i + 1; j < argc; ++j)
                writeAll(1, argv[j], std::strlen(argv[j]) + 1);
            break;
        }
        if (option == "--out") {
            outBytes = std::atol(value), ++i;
        } else if (option == "--err") {
            errBytes = std::atol(value), ++i;
        } else if (option == "--err-text") {
            writeAll(2, value, std::strlen(value)), ++i;
        } else if (option == "--list-fds") {
            listDescriptors();
        } else if (option == "--stdin-identity") {
            writeStdinIdentity();
        } else if (option == "--pid-file") {
            writePidFile(value), ++i;
        } else if (option == "--ignore-term") {
            ::signal(SIGTERM, SIG_IGN);
        } else if (option == "--ignore-int") {
            ::signal(SIGINT, SIG_IGN);
        } else if (option == "--exit-on-int") {
            interruptStatus = std::atoi(value), ++i;
            ::signal(SIGINT, exitOnInterrupt);
        } else if (option == "--pause") {
            for (;;)
                ::pause();
        } else if (option == "--exit") {
            status = std::atoi(value), ++i;
        } else if (option == "--signal") {
            signalNumber = std::atoi(value), ++i;
        } else {
            return 125;
        }
    }
    writePatterns(outBytes, errBytes);
    if (signalNumber != 0) {
        ::signal(signalNumber, SIG_DFL);
        ::raise(signalNumber);
    }
    return status;
}
