// A message body that still carries its MIME form, attachments written: an option byte, then
// the message, read by the rules of the mailbox text file: its header (up to the first empty
// line) gives the boundary. The attachments must all stay inside their directory, whatever
// names they give. (Mail files are read by GMime; fuzzImportMbox and fuzzImportMaildir reach
// it.)
#include "FuzzSupport.h"
#include "core/import/readers/MailboxFormat.h"
#include "core/mail/Mime.h"

using namespace tolvaro;

namespace {

std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    size_t at;
    while ((at = text.find('\n')) != text.npos) {
        lines.emplace_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    if (!text.empty()) lines.emplace_back(text);
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::OptionInput input = fuzz::SplitOptions(data, size);
    std::vector<std::string> body = Lines(input.data);
    const auto headerEnd = std::find(body.begin(), body.end(), std::string());
    const std::vector<std::string> header(body.begin(), headerEnd);
    body.erase(body.begin(), headerEnd == body.end() ? headerEnd : headerEnd + 1);

    mail::MimeRules rules;
    rules.charsets = input.Has(fuzz::kOptionConvertCharsets) ? mail::CharsetHandling::Convert
                                                             : mail::CharsetHandling::KeepBytes;
    std::string boundary;
    for (const std::string& line : header)
        if (auto declared = import::DeclaredBoundary(line)) boundary = *declared;

    fuzz::TempDir dir;
    std::filesystem::create_directory(dir / "attachments");
    mail::ProcessMimeBody(
        body, dir / "attachments/", boundary, [](const Failure&) {}, rules);
    fuzz::RequireAttachmentsInPlace(dir, {});
    return 0;
}
