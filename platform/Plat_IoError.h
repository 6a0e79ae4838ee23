#pragma once
// A failed operating-system file call, as the platform layer reports it. The common module turns
// it into the numbered failure the user sees; nothing here knows those numbers or texts.
#include <stdexcept>
#include <string>

enum class Plat_IoOp { Open, Create, Read, Write, Close };

class Plat_IoError : public std::runtime_error {
public:
    Plat_IoError(Plat_IoOp op, int err, std::string path)
        : std::runtime_error("file operation failed"), op_(op), err_(err), path_(std::move(path)) {}
    Plat_IoOp op() const { return op_; }
    int err() const { return err_; }  // errno of the failing call
    const std::string& path() const { return path_; }

private:
    Plat_IoOp op_;
    int err_;
    std::string path_;
};
