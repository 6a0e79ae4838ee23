#include "Cmn_Output.h"

// No old file is deleted first: the rename at the end replaces it, and until then the old file
// stays readable. A finished output of the same name (another conversion of the same input in
// the same second) is then never taken away from under a step that still reads it.
void Cmn_OutputFile::open(const std::string& path, bool transient) {
    path_ = path;
    writer_.emplace(path_, transient);
}

Plat_OutputFile Cmn_OutputFile::finish() { return writer_->finishUnpublished(); }

void Cmn_OutputFile::discard(bool clearName) {
    if (writer_) writer_->abandon();
    if (clearName && !path_.empty()) Cmn_DeleteFile(path_);
}

Cmn_EarlyOutput::Cmn_EarlyOutput(const std::string& path) : path_(path) {
    try {
        file_.open(path_);
        opened_ = true;
    } catch (...) {
        keep();
    }
}

void Cmn_EarlyOutput::keep() noexcept {
    if (!failure_) failure_ = std::current_exception();
    if (opened_) file_.discard(false);
    opened_ = false;
}

Plat_LineWriter& Cmn_EarlyOutput::lines() {
    begun_ = true;
    if (failure_) std::rethrow_exception(failure_);
    return file_.lines();
}

void Cmn_EarlyOutput::commit() {
    lines();
    file_.finish().publish();
    done_ = true;
}

void Cmn_EarlyOutput::discard() noexcept {
    if (done_) return;
    done_ = true;
    // Before its step the file of the name is none of this output's business; once the step has
    // begun and failed, it goes as a failed step's outputs go.
    if (opened_ || begun_) file_.discard(begun_);
    opened_ = false;
}

Cmn_Input::Cmn_Input(Cmn_Env& env, Plat_ProgressStep step, const std::string& path, unsigned pass, unsigned passes)
    : env_(env), step_(step), reader_(path) {
    before_ = reader_.fileSize() * pass;
    total_ = reader_.fileSize() * passes;
}

void Cmn_Input::tell() { Cmn_Progress(env_, step_, before_ + reader_.bytesConsumed(), total_); }

Cmn_Input& Cmn_Step::openInput(const std::string& path, unsigned pass, unsigned passes, const std::string& shownAs) {
    if (in_) in_->close();
    in_.reset();
    inPath_ = path;
    inShownAs_ = shownAs.empty() ? path : shownAs;
    return in_.emplace(env_, plan_.step, path, pass, passes);
}

Cmn_Failure Cmn_Step::failureAt(const Cmn_Fault& fault) const {
    if (!in_) return Cmn_MakeFailure(fault.number, {}, 0);
    return Cmn_MakeFailure(fault.number, inShownAs_, in_->lineNumber());
}

Cmn_Failure Cmn_Step::failureOf(const Plat_IoError& error) const {
    if (error.path() != inPath_ || inPath_ == inShownAs_) return Cmn_FromIoError(error);
    return Cmn_FromIoError(Plat_IoError(error.op(), error.err(), inShownAs_));
}

void Cmn_Step::openOutputs() {
    for (const std::string& name : plan_.clearFirst) Cmn_DeleteFile(name);
    for (const std::string& name : plan_.outputs) {
        const bool transient = plan_.hold && plan_.transient && files_.empty();
        files_.emplace_back().open(name, transient);
    }
}

// Every output is finished (synced) before the first is put under its name; when a name cannot
// be replaced, the clean-up takes the ones put in place before it: a step gives all its outputs
// or none.
void Cmn_Step::commit() {
    if (in_) in_->close();
    std::vector<Plat_OutputFile> finished;
    for (Cmn_OutputFile& file : files_) finished.push_back(file.finish());
    const std::size_t first = plan_.hold ? 1 : 0;
    for (std::size_t i = first; i < finished.size(); ++i) finished[i].publish();
    if (plan_.hold && !finished.empty()) *plan_.hold = std::move(finished.front());
    if (!in_) Cmn_Progress(env_, plan_.step, 1, 1);
}

// A failed step leaves none of its outputs' names: the temporary files go, and so does an old
// file of the same name. Only the name of a held file (an intermediate, which never took its
// name) is left alone: a file there is another conversion's product.
void Cmn_Step::cleanUp() {
    if (in_) in_->close();
    for (std::size_t i = 0; i < files_.size(); ++i) files_[i].discard(!(i == 0 && plan_.hold));
}

void Cmn_FailStep(Cmn_Step& step, const Cmn_Failure& failure) {
    // The earlier steps' outputs stay: their names reach the disk before the failure is told.
    Plat_FolderSyncs::syncWaiting();
    if (failure.number() == Cmn_ErrRejectedInput) {
        step.cleanUp();
        Cmn_ReportFailure(step.env(), failure);
    } else {
        Cmn_ReportFailure(step.env(), failure);
        step.cleanUp();
    }
}
