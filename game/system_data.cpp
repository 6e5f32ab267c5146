/*
 * Keeps the option block, the CG-seen bits and the values of the global script variables in one
 * binary settings file. InitSystemData fixes the order at start-up: defaults, then declarations,
 * then the file, because a read can only assign to variables that are already declared. Reading
 * checks the size once and then decodes without further tests; writing builds all bytes in memory
 * first. The flag variablesMissing_, set by LoadVariables, decides whether a read keeps the raw
 * variable records and whether a write gives them back in place of the live list.
 */
#include "game/system_data.h"

#include "engine/byte_io.h"
#include "game/event_cg_list.h"
#include "game/variable_list.h"
#include "platform/text.h"
#include "velmora_game/script_texts.h"

int CSystemData::IsCgSeen(int index) const {
    // The limit is the number of pictures, not the storage: 126 bytes have room for 1008 bits, yet
    // 1000 to 1007 are refused as well.
    if (index < 0 || index >= kCgCount)
        return 0;
    // Index 13 takes byte 1 and shifts it right by 5, which leaves that one bit as 0 or 1.
    return (cgSeen_[index / 8] >> (index % 8)) & 1;
}

int CSystemData::IsCgSeen(std::string_view name, const CEventCgList& list) const {
    return IsCgSeen(list.Find(name));
}

void CSystemData::SetCgSeen(int index) {
    if (index < 0 || index >= kCgCount)
        return;
    cgSeen_[index / 8] |= static_cast<uint8_t>(1 << (index % 8));
}

int CSystemData::LoadVariables(const game::ArchiveReader& readData) {
    const int loaded = variables_.Load(readData, CVariableList::kTableName);
    // A table that was read but declares nothing also gives 1, so only an unreadable one sets the
    // flag.
    variablesMissing_ = loaded == 0;
    // With a table the live list is the source for ToBytes again, so the raw records go. After a
    // failed load they stay, however often it fails.
    if (!variablesMissing_)
        storedVariables_.reset();
    return loaded;
}

void CSystemData::InitSystemData(const game::ArchiveReader& readData,
                                 const std::filesystem::path& base, const game::ErrorLog& log) {
    ResetOptions();
    LoadVariables(readData);
    ReadSystemData(base, kFileName, log);
}

std::vector<uint8_t> CSystemData::ToBytes() const {
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    // Without a table, but also without an earlier successful read, there are no records to give
    // back; the live list is then written, which the failed load has emptied.
    if (variablesMissing_ && storedVariables_) {
        out.WriteI32(storedVariables_->numCount);
        out.WriteI32(storedVariables_->strCount);
        out.WriteBytes(storedVariables_->records);
        options_.Write(out);
        out.WriteBytes(cgSeen_.data(), cgSeen_.size());
        return bytes;
    }
    const auto nums = variables_.Nums();
    const auto strs = variables_.Strs();
    out.WriteI32(static_cast<int32_t>(nums.size()));
    out.WriteI32(static_cast<int32_t>(strs.size()));
    for (const NumVariable& v : nums) {
        // The fields add up to 4 + 32 + 4 + 4 + 4 = 48 bytes, the kNumRecordSize that
        // ReadFromBytes counts with. Order and sizes must change in both places together.
        out.WriteI32(v.row);
        out.WriteBytes(v.name.data(), v.name.size());
        out.WriteI32(v.value);
        out.WriteI32(v.min);
        out.WriteI32(v.max);
    }
    for (const StrVariable& v : strs) {
        // Likewise 4 + 32 + 256 = 292 bytes, kStrRecordSize.
        out.WriteI32(v.row);
        out.WriteBytes(v.name.data(), v.name.size());
        out.WriteBytes(v.value.data(), v.value.size());
    }
    options_.Write(out);
    out.WriteBytes(cgSeen_.data(), cgSeen_.size());
    return bytes;
}

int CSystemData::WriteSystemData(const std::filesystem::path& base, std::string_view name,
                                 const game::ErrorLog& log) const {
    if (game::WritePlayerFile(base, game::kSystemFolder, name, ToBytes()))
        return 1;
    if (log)
        log(script_texts::kOptionWriteFailed, name);
    return 0;
}

int CSystemData::ReadSystemData(const std::filesystem::path& base, std::string_view name,
                                const game::ErrorLog& log) {
    std::vector<uint8_t> bytes;
    // A file that cannot be read ends here without a log line; only broken contents are logged.
    if (!game::ReadPlayerFile(base, game::kSystemFolder, name, bytes))
        return 0;
    return ReadFromBytes(bytes, name, log);
}

int CSystemData::ReadFromBytes(std::span<const uint8_t> bytes, std::string_view detail,
                               const game::ErrorLog& log) {
    ByteReader in(bytes);
    int32_t numCount = 0;
    int32_t strCount = 0;
    // The counts come from the file itself (an older "variable.csv" may have declared fewer
    // variables) and say how much is read; they are trusted only when the file holds that much.
    // What follows the CG-seen bits is no part of the file and does not cost the player it.
    const bool sized = in.ReadI32(numCount) && in.ReadI32(strCount) && numCount >= 0 &&
                       strCount >= 0 &&
                       in.Remaining() >= static_cast<uint64_t>(numCount) * kNumRecordSize +
                                             static_cast<uint64_t>(strCount) * kStrRecordSize +
                                             OptionBlock::kSize + kCgBytes;
    // Nothing has been changed yet, so a refused file leaves variables, options and bits as they
    // were. For 2 integers and 1 string, 2 x 48 + 292 + 180 + 126 = 694 bytes must follow the
    // counts.
    if (!sized) {
        if (log)
            log(script_texts::kOptionBroken, detail);
        return 0;
    }
    if (variablesMissing_) {
        const size_t size = static_cast<size_t>(numCount) * kNumRecordSize +
                            static_cast<size_t>(strCount) * kStrRecordSize;
        // The position is just behind the two counts, and must be used before the loops move it
        // on. The records are copied because the bytes belong to the caller.
        const auto records = bytes.subspan(in.Position(), size);
        storedVariables_ = StoredVariables{numCount, strCount,
                                           std::vector<uint8_t>(records.begin(), records.end())};
    }

    // Globals are matched by name and take only their value, so a changed table can neither
    // move them nor rename them nor widen their range.
    for (int32_t k = 0; k < numCount; ++k) {
        // All five fields are read, though only name and value are used, to bring the reader to
        // the next record.
        int32_t row = 0, value = 0, min = 0, max = 0;
        std::array<char, 32> name;
        in.ReadI32(row);
        in.ReadBytes(name.data(), name.size());
        in.ReadI32(value);
        in.ReadI32(min);
        in.ReadI32(max);
        const std::string_view n = platform::FieldText(name);
        // SetValue clamps to the declared range: a stored 500 becomes 100 where the table now says
        // 0 to 100. An undeclared name changes nothing.
        if (CVariableList::IsGlobalName(n))
            variables_.SetValue(n, value);
    }
    for (int32_t k = 0; k < strCount; ++k) {
        int32_t row = 0;
        std::array<char, 32> name;
        std::array<char, 256> value;
        in.ReadI32(row);
        in.ReadBytes(name.data(), name.size());
        in.ReadBytes(value.data(), value.size());
        const std::string_view n = platform::FieldText(name);
        if (CVariableList::IsGlobalName(n))
            variables_.SetString(n, platform::FieldText(value));
    }
    options_.Read(in);
    options_.ClampFromFile();
    // Replaces the bits instead of merging them, so a picture marked since the last write is
    // forgotten unless the file was written first.
    in.ReadBytes(cgSeen_.data(), cgSeen_.size());
    return 1;
}
