#include "platform/ui/core/Application.h"

#include "platform/operator/CallOperator.h"
#include "platform/operator/Operator.h"
#include "platform/ui/core/FileDialog.h"

namespace velloran::ui {

namespace {
const CommandMap<Application>& Map() {
    static const CommandMap<Application> map{
        OnCommand(kFileNew, &Application::OnFileNew),
        OnCommand(kFileOpen, &Application::OnFileOpen),
        OnCommand(kFileSave, &Application::OnFileSave),
        OnCommand(kFileSaveAs, &Application::OnFileSaveAs),
        OnCommandRange(kFileMruFirst, kFileMruLast, &Application::OnRecentFile,
                       &Application::OnUpdateRecentFile),
        OnCommand(kAppExit, &Application::OnAppExit),
    };
    return map;
}

std::string Extension(const DocTemplate& t) {
    return t.filterExt.empty() || t.filterExt[0] != '.' ? t.filterExt : t.filterExt.substr(1);
}
} // namespace

Application::Application(DocTemplate docTemplate, Profile& profile)
    : template_(std::move(docTemplate)), profile_(profile) {}

Application::~Application() = default;

void Application::LoadStdProfileSettings(int recentCount) {
    recent_ = RecentFileList(recentCount);
    recent_.Load(profile_);
}

void Application::SaveStdProfileSettings() {
    recent_.Save(profile_);
}

bool Application::OpenDocumentFile(const std::string& path) {
    return Open(path) == Opening::Opened;
}

Application::Opening Application::Open(const std::string& path) {
    if (!document_ || path.empty() || !SaveModified()) {
        return Opening::Kept;
    }
    if (!document_->OnOpenDocument(path)) {
        return Opening::Failed;
    }
    document_->SetPathName(path);
    document_->SetModifiedFlag(false);
    recent_.Add(path);
    return Opening::Opened;
}

bool Application::SaveModified() {
    if (!document_ || !document_->IsModified()) {
        return true;
    }
    const std::string name =
        document_->GetPathName().empty() ? document_->GetTitle() : document_->GetPathName();
    // A caller from another program did not ask for the operator's work to be saved over or
    // thrown away, and nobody is there to answer the box: the document stays as it is. A file
    // the operator handed over from a second start is asked about as Open asks.
    if (!op::OperatorAnswersCall() &&
        op::NoteForCall(name + " has changes that are not saved; they were neither saved "
                               "nor discarded. Save the document first.")) {
        return false;
    }
    const int answer =
        op::Current().MessageBox("Save changes to " + name + "?", template_.windowTitle,
                                 op::kYesNoCancel | op::kIconExclamation);
    if (answer == op::kAnswerCancel) {
        return false;
    }
    if (answer == op::kAnswerYes) {
        return DoSave(document_->GetPathName());
    }
    return true;
}

bool Application::DoSave(const std::string& path) {
    if (!document_) {
        return false;
    }
    std::string target = path;
    if (target.empty()) {
        if (!op::OperatorAnswersCall() &&
            op::NoteForCall(document_->GetTitle() +
                            " has no file name, and choosing one needs the operator; the "
                            "document was not saved.")) {
            return false;
        }
        FileRequest request;
        request.open = false;
        request.defaultExt = Extension(template_);
        request.fileName = document_->GetTitle();
        request.filter = template_.FileFilter();
        const auto chosen = CurrentFileChooser().Choose(request);
        if (!chosen) {
            return false;
        }
        target = WithDefaultExtension(*chosen, request.defaultExt);
    }
    if (!document_->OnSaveDocument(target)) {
        return false;
    }
    document_->SetPathName(target);
    document_->SetModifiedFlag(false);
    recent_.Add(target);
    return true;
}

void Application::OnFileNew() {
    if (document_ && SaveModified()) {
        document_->OnNewDocument();
    }
}

void Application::OnFileOpen() {
    FileRequest request;
    request.open = true;
    request.defaultExt = Extension(template_);
    request.filter = template_.FileFilter();
    if (const auto chosen = CurrentFileChooser().Choose(request)) {
        OpenDocumentFile(*chosen);
    }
}

void Application::OnFileSave() {
    if (document_) {
        DoSave(document_->GetPathName());
    }
}

void Application::OnFileSaveAs() {
    DoSave({});
}

void Application::OnRecentFile(CommandId id) {
    const std::string path = recent_.PathOf(id);
    if (path.empty()) {
        return;
    }
    // A recent file that no longer opens leaves the list; one the save question kept from
    // opening (Cancel, or a save that failed) stays.
    if (Open(path) == Opening::Failed && document_->GetPathName() != path) {
        const auto& entries = recent_.Entries();
        for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
            if (entries[i] == path) {
                recent_.Remove(i);
                break;
            }
        }
    }
}

void Application::OnUpdateRecentFile(CommandUi& ui) {
    const int index = static_cast<int>(ui.Id() - kFileMruFirst);
    if (index < static_cast<int>(recent_.Entries().size())) {
        ui.SetText(recent_.MenuText(index));
        ui.SetTip(recent_.Entries()[index]);
        ui.SetVisible(true);
        ui.Enable(true);
    } else if (index == 0) {
        ui.SetText("Recent File");
        ui.SetTip({});
        ui.SetVisible(true);
        ui.Enable(false);
    } else {
        ui.SetVisible(false);
        ui.Enable(false);
    }
}

void Application::OnAppExit() {
    if (SaveModified() && quit_) {
        quit_();
    }
}

bool Application::ExecuteCommand(CommandId id) {
    return Map().Execute(*this, id);
}

UpdateResult Application::UpdateCommand(CommandUi& ui) {
    return Map().Update(*this, ui);
}

} // namespace velloran::ui
