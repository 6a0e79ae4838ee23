#include "Cmn_Output.h"

void Cmn_OutputFile::open(const std::string& path) {
    path_ = path;
    Cmn_DeleteFile(path_);
    writer_.emplace(path_);
}

void Cmn_OutputFile::commit() {
    if (writer_) writer_->close();
}

void Cmn_OutputFile::discard() {
    if (writer_) writer_->abandon();
    if (!path_.empty()) Cmn_DeleteFile(path_);
}

Cmn_Input::Cmn_Input(Cmn_Env& env, Plat_ProgressStep step, const std::string& path, unsigned pass, unsigned passes)
    : env_(env), step_(step), reader_(path) {
    before_ = reader_.fileSize() * pass;
    total_ = reader_.fileSize() * passes;
}

void Cmn_Input::tell() { Cmn_Progress(env_, step_, before_ + reader_.bytesConsumed(), total_); }

Cmn_Input& Cmn_Step::openInput(const std::string& path, unsigned pass, unsigned passes) {
    if (in_) in_->close();
    in_.reset();
    return in_.emplace(env_, plan_.step, path, pass, passes);
}

Cmn_Failure Cmn_Step::failureAt(const Cmn_Fault& fault) const {
    if (!in_) return Cmn_MakeFailure(fault.number, {}, 0);
    return Cmn_MakeFailure(fault.number, in_->path(), in_->lineNumber());
}

void Cmn_Step::openOutputs() {
    for (const std::string& name : plan_.clearFirst) Cmn_DeleteFile(name);
    for (const std::string& name : plan_.outputs) files_.emplace_back().open(name);
}

void Cmn_Step::commit() {
    if (in_) in_->close();
    for (Cmn_OutputFile& file : files_) file.commit();
    if (!in_) Cmn_Progress(env_, plan_.step, 1, 1);
}

void Cmn_Step::cleanUp() {
    if (in_) in_->close();
    for (Cmn_OutputFile& file : files_) file.discard();
}

void Cmn_FailStep(Cmn_Step& step, const Cmn_Failure& failure) {
    if (failure.number() == Cmn_ErrRejectedInput) {
        step.cleanUp();
        Cmn_ReportFailure(step.env(), failure);
    } else {
        Cmn_ReportFailure(step.env(), failure);
        step.cleanUp();
    }
}
