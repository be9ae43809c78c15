/*
 * Collects pack entries in the order they are added and serializes them with BuildPack when the
 * bytes are asked for. Both Add overloads copy the bytes and return the writer, so calls can be
 * chained.
 */
#include "PackWriter.h"

#include <stdexcept>

PackWriter& PackWriter::Add(std::string name, std::string_view bytes) {
    m_files.push_back({std::move(name), std::vector<uint8_t>(bytes.begin(), bytes.end())});
    return *this;
}

PackWriter& PackWriter::Add(std::string name, const std::vector<uint8_t>& bytes) {
    m_files.push_back({std::move(name), bytes});
    return *this;
}

std::vector<uint8_t> PackWriter::Bytes() const {
    std::vector<uint8_t> out;
    std::string error;
    // A failure becomes an exception that carries BuildPack's message.
    if (!BuildPack(m_files, out, &error))
        throw std::runtime_error("pack writer: " + error);
    return out;
}
