#pragma once

#include <memory>
#include <vector>

#include "io/ioreader.h"
#include "io/iowriter.h"

// A registry of readers and writers that is itself a reader and a writer: each
// request goes to the registered members in registration order.
template <class MeshT, class OptionsT>
class IoManagerT : public IoReaderT<MeshT, OptionsT>, public IoWriterT<MeshT, OptionsT> {
public:
    using Reader = IoReaderT<MeshT, OptionsT>;
    using Writer = IoWriterT<MeshT, OptionsT>;

    IoManagerT() = default;
    IoManagerT(const IoManagerT&) = delete;
    IoManagerT& operator=(const IoManagerT&) = delete;

    // Readers go before writers.
    ~IoManagerT() override
    {
        readers.clear();
        writers.clear();
    }

    bool canRead(const char* name) override
    {
        for (auto& r : readers)
            if (r->canRead(name))
                return true;
        return false;
    }

    // A reader that accepts the name but fails is passed over.
    bool read(const char* name, MeshT& mesh, OptionsT& options) override
    {
        for (auto& r : readers)
            if (r->canRead(name) && r->read(name, mesh, options))
                return true;
        return false;
    }

    // Takes ownership.
    virtual void addReader(Reader* reader) { readers.emplace_back(reader); }
    virtual void addWriter(Writer* writer) { writers.emplace_back(writer); }

    virtual void clear()
    {
        clearReaders();
        clearWriters();
    }
    virtual void clearReaders() { readers.clear(); }
    virtual void clearWriters() { writers.clear(); }

    bool canWrite(const char* name) override
    {
        for (auto& w : writers)
            if (w->canWrite(name))
                return true;
        return false;
    }

    bool write(const char* name, const MeshT& mesh, OptionsT& options) override
    {
        for (auto& w : writers)
            if (w->canWrite(name) && w->write(name, mesh, options))
                return true;
        return false;
    }

    size_t readerCount() const { return readers.size(); }
    size_t writerCount() const { return writers.size(); }

private:
    std::vector<std::unique_ptr<Reader>> readers;
    std::vector<std::unique_ptr<Writer>> writers;
};
