/*
 * Caches records by path without regard to case, one record per name with a reference count. The
 * OS base loads and frees the images, and the device-loss hooks hand every record to it.
 */
#include "platform/TextureManager.h"

#include "core/StringUtil.h"
#include "sys/Texture.h"

#include <algorithm>

CTextureManager* g_pTextureManager = nullptr;

CTextureManager::CTextureManager() {
    g_pTextureManager = this;
    g_pTextureSource = this;
}

CTextureManager::~CTextureManager() {
    for (TextureRecord* record : m_records) {
        FreeTexture(record);
        delete record;
    }
    m_records.clear();
    // Each global is cleared only while it still points here, so a manager installed since keeps
    // its place.
    if (g_pTextureSource == this)
        g_pTextureSource = nullptr;
    if (g_pTextureManager == this)
        g_pTextureManager = nullptr;
}

TextureRecord* CTextureManager::Load(const char* path) {
    if (!path)
        return nullptr;
    for (TextureRecord* record : m_records) {
        // Asking for "A.png" after "a.png" returns the first record, name unchanged, with its
        // count at 2.
        if (EqualNoCase(record->name, path)) {
            ++record->refCount;
            return record;
        }
    }
    TextureRecord* record = LoadTexture(path);
    // A failed load caches nothing, so the next request tries the file again.
    if (!record)
        return nullptr;
    record->refCount = 1;
    m_records.push_back(record);
    return record;
}

void CTextureManager::Release(TextureRecord* record) {
    auto found = std::find(m_records.begin(), m_records.end(), record);
    // A pointer that is not in the list is left untouched, and so is null.
    if (!record || found == m_records.end())
        return;
    if (--record->refCount > 0)
        return;
    m_records.erase(found);
    FreeTexture(record);
    delete record;
}

bool CTextureManager::LockPixels(TextureRecord* record, const uint8_t** bits, int* pitch) {
    if (!record || !record->texture || !bits || !pitch)
        return false;
    *bits = reinterpret_cast<const uint8_t*>(record->texture->Pixels());
    *pitch = record->texture->Pitch();
    return true;
}

void CTextureManager::OnLostDevice() {
    for (TextureRecord* record : m_records)
        ReleaseTexture(record);
}

void CTextureManager::OnResetDevice() {
    for (TextureRecord* record : m_records)
        RestoreTexture(record);
}
