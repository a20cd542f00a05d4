#include "PresetFiles.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <cstring>
 #include <dirent.h>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace ondrix
{
namespace
{
struct FolderIdentity
{
    juce::uint64 device = 0;
    juce::uint64 node = 0;
    bool operator< (const FolderIdentity& other) const { return std::tie (device, node) < std::tie (other.device, other.node); }
};

// Which folder a path leads to once links are followed; false when it is no folder.
bool identifyFolder (const juce::File& folder, FolderIdentity& identity)
{
   #if JUCE_WINDOWS
    if (! folder.isDirectory())
        return false;
    identity = { 0, folder.getFileIdentifier() };
    return identity.node != 0;
   #else
    struct stat info {};
    if (::stat (folder.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
        return false;
    identity = { (juce::uint64) info.st_dev, (juce::uint64) info.st_ino };
    return true;
   #endif
}

// A folder entry with its name, which the sort compares many times.
struct Entry
{
    juce::String name;
    juce::File file;
};

bool nameOrder (const Entry& a, const Entry& b)
{
    return a.name.compare (b.name) < 0;
}

// The folder's regular files whose names match the pattern, and its subfolders (links followed).
void listFolder (const juce::File& folder, const juce::String& pattern, bool ignoreCase,
                 std::vector<Entry>& files, std::vector<Entry>& subfolders)
{
   #if JUCE_WINDOWS
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto& file = entry.getFile();
        const auto name = file.getFileName();
        if (entry.isDirectory())
            subfolders.push_back ({ name, file });
        else if (name.matchesWildcard (pattern, ignoreCase) && PresetFiles::isRegularFile (file))
            files.push_back ({ name, file });
    }
   #else
    // Every walk of a change lists the whole tree, so entries are classified by the type the
    // folder gives them; only links (and file systems that give no type) cost a stat.
    DIR* const dir = ::opendir (folder.getFullPathName().toRawUTF8());
    if (dir == nullptr)
        return;

    while (const auto* entry = ::readdir (dir))
    {
        if (std::strcmp (entry->d_name, ".") == 0 || std::strcmp (entry->d_name, "..") == 0)
            continue;

        auto type = entry->d_type;
        const juce::String name (juce::CharPointer_UTF8 (entry->d_name));
        const bool matches = name.matchesWildcard (pattern, ignoreCase);
        if (! (type == DT_DIR || type == DT_LNK || type == DT_UNKNOWN || (type == DT_REG && matches)))
            continue;

        const auto file = folder.getChildFile (name);
        if (type == DT_LNK || type == DT_UNKNOWN)
        {
            struct stat info {};
            type = ::stat (file.getFullPathName().toRawUTF8(), &info) != 0 ? DT_UNKNOWN
                 : S_ISDIR (info.st_mode)                                 ? DT_DIR
                 : S_ISREG (info.st_mode)                                 ? DT_REG
                                                                          : DT_UNKNOWN;
        }

        if (type == DT_DIR)
            subfolders.push_back ({ name, file });
        else if (type == DT_REG && matches)
            files.push_back ({ name, file });
    }

    ::closedir (dir);
   #endif
}
} // namespace

bool PresetFiles::isRegularFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return false;
   #if JUCE_WINDOWS
    return file.existsAsFile();
   #else
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
   #endif
}

juce::Array<juce::File> PresetFiles::findFiles (const juce::File& root, const juce::String& extension)
{
    juce::Array<juce::File> found;
    const auto pattern = "*" + extension;
    const bool ignoreCase = ! juce::File::areFileNamesCaseSensitive();

    std::set<FolderIdentity> visited;
    std::vector<juce::File> pending { root };
    int foldersVisited = 0;

    // Depth first without recursion, so neither deep trees nor link loops can exhaust the stack.
    while (! pending.empty() && foldersVisited < maxFolders)
    {
        const auto folder = pending.back();
        pending.pop_back();

        FolderIdentity identity;
        if (! identifyFolder (folder, identity) || ! visited.insert (identity).second)
            continue;
        ++foldersVisited;

        std::vector<Entry> files, subfolders;
        listFolder (folder, pattern, ignoreCase, files, subfolders);

        std::sort (files.begin(), files.end(), nameOrder);
        std::sort (subfolders.begin(), subfolders.end(), nameOrder);

        for (const auto& entry : files)
            found.add (entry.file);
        for (auto entry = subfolders.rbegin(); entry != subfolders.rend(); ++entry)
            pending.push_back (entry->file);
    }

    return found;
}

bool PresetFiles::readFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& result)
{
    result.reset();
    juce::MemoryOutputStream content (result, false);

   #if JUCE_WINDOWS
    if (! file.existsAsFile() || file.getSize() <= 0 || (juce::uint64) file.getSize() > maxBytes)
        return false;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;

    content.writeFromInputStream (in, (juce::int64) maxBytes + 1);
   #else
    // Opened without blocking, so a pipe named like a preset cannot stall the caller; the type
    // is then checked on the open file itself.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;

    struct stat info {};
    bool ok = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode)
           && info.st_size > 0 && (juce::uint64) info.st_size <= maxBytes;

    // Read to the end rather than trusting the size: the file may change while it is read.
    char buffer[16384];
    while (ok && content.getDataSize() <= maxBytes)
    {
        const auto numRead = ::read (fd, buffer, sizeof (buffer));
        if (numRead == 0)
            break;
        if (numRead < 0)
            ok = (errno == EINTR);
        else
            ok = content.write (buffer, (size_t) numRead);
    }

    ::close (fd);
    if (! ok)
        return false;
   #endif

    content.flush();
    const auto size = content.getDataSize();
    return size > 0 && size <= maxBytes;
}

namespace
{
// A stream does not report a short write of its buffered tail (a full disk, a file-size limit);
// the size on disk does.
bool writeChecked (juce::FileOutputStream& out, const void* data, size_t numBytes)
{
    const bool written = numBytes == 0 || out.write (data, numBytes);
    out.flush();
    return written && ! out.getStatus().failed() && out.getFile().getSize() == (juce::int64) numBytes;
}

bool writeInPlace (const juce::File& target, const void* data, size_t numBytes, juce::Time* writtenTime)
{
    juce::FileOutputStream out (target, 16384);
    if (! out.openedOk() || ! out.setPosition (0) || out.truncate().failed() || ! writeChecked (out, data, numBytes))
        return false;

    if (writtenTime != nullptr)
        *writtenTime = target.getLastModificationTime();
    return true;
}
} // namespace

bool PresetFiles::writeFile (const juce::File& target, const void* data, size_t numBytes,
                             WithoutTemporary withoutTemporary, juce::Time* writtenTime)
{
    if (target.getFullPathName().isEmpty() || target.isDirectory() || ! target.getParentDirectory().createDirectory())
        return false;

    // The temporary name does not end in the preset extension, so a scan never lists it.
    const auto temporary = target.getSiblingFile (target.getFileName() + ".tmp").getNonexistentSibling (false);
    const juce::TemporaryFile cleanUp (target, temporary);

    {
        juce::FileOutputStream out (temporary, 16384);
        if (! out.openedOk())
            return withoutTemporary == WithoutTemporary::writeInPlace && isRegularFile (target)
                && writeInPlace (target, data, numBytes, writtenTime);

        if (! writeChecked (out, data, numBytes))
            return false;
    }

    // Renaming keeps the time, which is read here because afterwards the target may already
    // hold someone else's write.
    const auto modified = temporary.getLastModificationTime();
    if (! temporary.replaceFileIn (target))
        return false;

    if (writtenTime != nullptr)
        *writtenTime = modified;
    return true;
}
} // namespace ondrix
