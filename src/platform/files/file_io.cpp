#include "platform/files/file_io.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "core/config/text_table.h"
#include "core/shell/operator.h"

namespace atalaya {

FileReadResult ReadWholeFile(const std::string& path, size_t limit) {
  FileReadResult result;
  QFile file(QString::fromStdString(path));
  if (!file.exists()) return result;
  if (!file.open(QIODevice::ReadOnly)) {
    result.status = FileReadResult::Status::kUnreadable;
    result.error = file.errorString().toStdString();
    return result;
  }
  if (!file.isSequential() && static_cast<uint64_t>(file.size()) > limit) {
    result.status = FileReadResult::Status::kTooLarge;
    result.size = static_cast<uint64_t>(file.size());
    return result;
  }
  // One byte more than the limit tells a file that grew, or a device that never ends, from one
  // that fits.
  const QByteArray data = file.read(static_cast<qint64>(limit) + 1);
  if (file.error() != QFileDevice::NoError) {
    result.status = FileReadResult::Status::kUnreadable;
    result.error = file.errorString().toStdString();
    return result;
  }
  if (static_cast<size_t>(data.size()) > limit) {
    result.status = FileReadResult::Status::kTooLarge;
    if (!file.isSequential()) result.size = static_cast<uint64_t>(file.size());
    return result;
  }
  result.status = FileReadResult::Status::kOk;
  result.bytes = data.toStdString();
  return result;
}

std::string ReadFailureMessage(const TextTable& texts, const std::string& path,
                               const FileReadResult& result, size_t limit) {
  if (result.status == FileReadResult::Status::kTooLarge) {
    std::string message = texts.Text(ExtraText::kFileTooLarge) + " " + path;
    if (result.size) message += " (" + std::to_string(*result.size) + " bytes)";
    return message + "\n" + texts.Text(ExtraText::kFileSizeLimit) + " " + std::to_string(limit);
  }
  return texts.Text(ExtraText::kFileNotRead) + " " + path +
         (result.error.empty() ? "" : "\n" + result.error);
}

std::optional<std::string> ReadFileOrSay(const std::string& path, size_t limit,
                                         const TextTable& texts, Operator& user) {
  FileReadResult file = ReadWholeFile(path, limit);
  if (file.status == FileReadResult::Status::kOk) return std::move(file.bytes);
  user.ShowError(ReadFailureMessage(texts, path, file, limit));
  return std::nullopt;
}

std::optional<std::string> WriteFileAtomically(const std::string& path, const std::string& bytes) {
  QSaveFile file(QString::fromStdString(path));
  // Unbuffered, so that every failed write is seen here: commit() does not check the flush of
  // QSaveFile's own buffer, and would put a file cut short in place of the old one.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    return file.errorString().toStdString();
  }
  // A write the disk cuts short (full, or over a size limit) reports no error itself; writing
  // the rest then fails with the system's reason.
  const qint64 size = static_cast<qint64>(bytes.size());
  for (qint64 done = 0; done < size;) {
    const qint64 written = file.write(bytes.data() + done, size - done);
    if (written <= 0) {
      const std::string error = file.errorString().toStdString();
      file.cancelWriting();
      return error;
    }
    done += written;
  }
  if (!file.commit()) return file.errorString().toStdString();
  return std::nullopt;
}

bool WriteFileOrSay(const std::string& path, const std::string& bytes, const TextTable& texts,
                    Operator& user) {
  const std::optional<std::string> error = WriteFileAtomically(path, bytes);
  if (error) user.ShowError(FileNotSavedMessage(texts, path, *error));
  return !error;
}

bool FileExists(const std::string& path) {
  return QFileInfo(QString::fromStdString(path)).isFile();
}

}  // namespace atalaya
