// While alive, the calling thread cannot read or write past file modes, even as root: it takes the
// capabilities that override them (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER) out of its effective
// set, and puts them back at the end. The tests run as root here and in CI, where a file's mode 0400 alone
// stops nothing; with this, a write-protected file is truly unwritable to the code under test. Lowering the
// effective set needs no privilege, and the permitted set keeps what is needed to raise it again.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace fortfall::test {

class FileModesHold {
public:
    FileModesHold() {
        _header.version = _LINUX_CAPABILITY_VERSION_3;
        _header.pid = 0;  // this thread
        if (::syscall(SYS_capget, &_header, _saved) != 0) {
            _error = std::strerror(errno);
            return;
        }
        __user_cap_data_struct lowered[2] = {_saved[0], _saved[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
            lowered[cap / 32].effective &= ~(1u << (cap % 32));
        }
        if (::syscall(SYS_capset, &_header, lowered) != 0) {
            _error = std::strerror(errno);
            return;
        }
        _lowered = true;
    }
    ~FileModesHold() {
        if (_lowered) ::syscall(SYS_capset, &_header, _saved);
    }
    FileModesHold(const FileModesHold&) = delete;
    FileModesHold& operator=(const FileModesHold&) = delete;

    bool ok() const { return _lowered; }
    const std::string& error() const { return _error; }

private:
    __user_cap_header_struct _header{};
    __user_cap_data_struct _saved[2]{};
    bool _lowered = false;
    std::string _error;
};

}  // namespace fortfall::test
