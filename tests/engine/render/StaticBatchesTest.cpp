// Merging geometry that stays put: which renderers go in which batch, and a member that moves,
// goes away or changes how it is drawn leaves its batch, which is rebuilt without it.
#include "RenderFixture.hpp"

#include "engine/Transform.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/MeshFilter.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/StaticBatches.hpp"

#include <functional>
#include <memory>

using namespace engine;

namespace {

class StaticBatchesTest : public RenderTest {
protected:
    // Both materials are opaque and untextured and differ in name and colour alone, so their
    // renderers may share a batch.
    std::shared_ptr<Material> brick = Made("Brick", Color(0.7f, 0.3f, 0.2f, 1.f));
    std::shared_ptr<Material> road = Made("Road", Color(0.2f, 0.2f, 0.2f, 1.f));

    static std::shared_ptr<Material> Made(const char* name, const Color& c) {
        auto m = std::make_shared<Material>();
        m->name = name;
        m->color = c;
        return m;
    }
    static MeshRenderer* Box(const std::string& name, const Vector3& at, std::shared_ptr<Material> m,
                             GameObject* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent);
        go->transform()->SetPosition(at);
        auto* r = go->AddComponent<MeshRenderer>();
        r->primitive = PrimitiveType::Cube;
        r->SetSharedMaterial(std::move(m));
        return r;
    }
    // Settles every 2 frames: a renderer still over one whole scan joins at the next.
    static void Settle(StaticBatches& s, int updates = 4) {
        // With a period of 2, four updates hold two scans: the first records the renderer, the
        // second finds it unmoved and lets it in.
        for (int i = 0; i < updates; ++i) s.Update();
    }
    // Searches batch by batch; null means the renderer is in none and is drawn alone. The batch
    // returned still belongs to s.
    static const StaticBatches::Batch* BatchOf(const StaticBatches& s, const MeshRenderer* r) {
        for (const auto& b : s.batches())
            for (const auto& m : b->members)
                if (m.renderer.get() == r) return b.get();
        return nullptr;
    }
};

TEST_F(StaticBatchesTest, StillRenderersGroupByTextureInTheScenesOrder) {
    MeshRenderer* walker = Box("Walker", {9, 0, 9}, brick);
    MeshRenderer* a = Box("A", {1, 0, 1}, brick);
    MeshRenderer* b = Box("B", {20, 4, 30}, brick);
    MeshRenderer* far = Box("Far", {900, 0, 1}, brick);
    MeshRenderer* other = Box("Other", {3, 0, 3}, road);
    MeshRenderer* bare = Box("NoMaterial", {5, 0, 5}, nullptr);
    MeshRenderer* layered = Box("Layered", {2, 0, 2}, brick);
    layered->gameObject()->layer = 5;
    auto tiled = Made("Tiles", Color::white());
    tiled->mainTexture = "Tiles";
    MeshRenderer* textured = Box("Textured", {3, 0, 5}, tiled);
    // A copy that differs from Tiles in its scale alone, so a split between the two can only come
    // from the tiling.
    auto stretched = std::make_shared<Material>(*tiled);
    stretched->mainTextureScale = {4, 1};
    MeshRenderer* tiledOther = Box("TiledOther", {5, 0, 3}, stretched);
    GameObject* body = GameObject::Create("Body");
    body->AddComponent<Rigidbody>()->isKinematic = true;
    MeshRenderer* carried = Box("Carried", {4, 0, 4}, brick, body);
    MeshRenderer* own = Box("Own", {6, 0, 6}, brick);
    // material() gives this box a copy of its own, which keeps it out although that copy is opaque
    // and untextured.
    own->material()->color = Color(0, 1, 0, 1);
    MeshRenderer* glass = Box("Glass", {7, 0, 7}, Made("Glass", Color(0.5f, 0.7f, 0.9f, 0.5f)));
    MeshRenderer* hidden = Box("Hidden", {8, 0, 8}, brick);
    hidden->SetEnabled(false);

    StaticBatches s(2);
    // Six updates are three scans, enough for anything still to join; the walker moves before each
    // one and so is never found at rest.
    for (int i = 0; i < 6; ++i) {
        walker->transform()->Translate({0.1f, 0, 0});
        s.Update();
    }

    for (const MeshRenderer* r : {b, far, other, bare, layered})
        EXPECT_EQ(BatchOf(s, a), BatchOf(s, r)) << r->gameObject()->name.str() << ": colour, place and layer are the members' own";
    EXPECT_NE(BatchOf(s, a), BatchOf(s, textured)) << "a texture";
    EXPECT_NE(BatchOf(s, textured), BatchOf(s, tiledOther)) << "the texture tiled otherwise";
    for (const MeshRenderer* r : {a, textured, tiledOther}) {
        EXPECT_TRUE(s.Contains(r)) << r->gameObject()->name.str();
        ASSERT_NE(BatchOf(s, r), nullptr) << r->gameObject()->name.str();
    }
    for (const MeshRenderer* r : {walker, carried, own, glass, hidden}) {
        EXPECT_FALSE(s.Contains(r)) << r->gameObject()->name.str();
        EXPECT_EQ(BatchOf(s, r), nullptr) << r->gameObject()->name.str();
    }
    // Three batches: six untextured boxes, one with Tiles and one with Tiles stretched, which
    // makes 6 + 1 + 1 = 8 members.
    EXPECT_EQ(s.batches().size(), 3u);
    EXPECT_EQ(s.memberCount(), 8u);

    // The merged mesh holds the six boxes where they stand in the world, each in its colour and
    // each its own run of the index list.
    const StaticBatches::Batch& merged = *BatchOf(s, a);
    const Mesh& cube = *Mesh::Primitive(PrimitiveType::Cube);
    size_t n = cube.vertices.size();
    int triangles = static_cast<int>(cube.triangles.size());
    ASSERT_EQ(merged.members.size(), 6u);
    ASSERT_EQ(merged.mesh->vertices.size(), 6 * n);
    EXPECT_EQ(merged.mesh->triangles.size(), 6 * cube.triangles.size());
    EXPECT_TRUE(merged.mesh->IsValid());
    Bounds want = a->bounds();
    for (const MeshRenderer* r : {b, far, other, bare, layered}) want.Encapsulate(r->bounds());
    EXPECT_NEAR(Magnitude(merged.mesh->bounds.min() - want.min()), 0.f, 1e-3f);
    EXPECT_NEAR(Magnitude(merged.mesh->bounds.max() - want.max()), 0.f, 1e-3f);
    EXPECT_TRUE(merged.texture.empty());
    // Member i owns n vertices from i * n and a run of indices from i * triangles, with its
    // indices shifted by i * n. For member 2 the run starts at 2 * triangles and its first entry
    // is 2 * n + cube.triangles[0].
    for (size_t i = 0; i < merged.members.size(); ++i) {
        const StaticBatches::Member& m = merged.members[i];
        const MeshRenderer* r = m.renderer.get();
        // A renderer without a material is baked in as white.
        Color c = r->drawnMaterial() ? r->drawnMaterial()->color : Color::white();
        EXPECT_EQ(merged.mesh->colors[i * n], c) << r->gameObject()->name.str();
        // Vertices are stored in world space, so a member's first one equals the cube's first
        // corner put through the renderer's transform.
        EXPECT_NEAR(Magnitude(merged.mesh->vertices[i * n] - r->transform()->TransformPoint(cube.vertices[0])), 0.f, 1e-3f)
            << r->gameObject()->name.str();
        EXPECT_EQ(m.firstIndex, static_cast<int>(i) * triangles);
        EXPECT_EQ(m.indexCount, triangles);
        EXPECT_EQ(merged.mesh->triangles[m.firstIndex], static_cast<int>(i * n) + cube.triangles[0]);
    }
    EXPECT_EQ(BatchOf(s, textured)->texture, "Tiles");
    // x and y carry the scale, z and w the offset, here still 0.
    EXPECT_EQ(BatchOf(s, tiledOther)->uvST, Vector4(4, 1, 0, 0));

    // The walker stops: made first, it joins last but is drawn first, as the scene has it.
    Settle(s);
    // The same Batch object took the walker in, so the reference taken earlier still holds.
    // Members follow the scene's order, which moves A's run from 0 to one cube's length further
    // on.
    ASSERT_EQ(BatchOf(s, walker), &merged);
    EXPECT_EQ(merged.members.front().renderer.get(), walker);
    EXPECT_EQ(merged.members[1].renderer.get(), a);
    EXPECT_EQ(merged.members[1].firstIndex, triangles);
}

TEST_F(StaticBatchesTest, AMemberThatChangesLeavesAndItsBatchIsRebuiltWithoutIt) {
    struct Case {
        const char* what;
        std::function<void(MeshRenderer*)> change;
        bool ownMesh = false;  // the changing box draws a mesh of its own
    };
    // Each change acts on the middle box only. Moving the parent leaves the box's local transform
    // alone, so its world placement is what counts. The Other material has the very colour of
    // brick, so there the instance alone makes the difference. Adding a MeshFilter takes the place
    // of the primitive field. The mesh edit keeps the same mesh object and alters one vertex, so
    // comparing mesh pointers would not notice it.
    const Case cases[] = {
        {"moved", [](MeshRenderer* r) { r->transform()->Translate({0, 1, 0}); }},
        {"parent moved", [](MeshRenderer* r) { r->transform()->parent()->Translate({0, 0, 2}); }},
        {"renderer disabled", [](MeshRenderer* r) { r->SetEnabled(false); }},
        {"object deactivated", [](MeshRenderer* r) { r->gameObject()->SetActive(false); }},
        {"destroyed", [](MeshRenderer* r) { Destroy(r->gameObject()); }},
        {"own material", [](MeshRenderer* r) { r->material()->color = Color(0, 0, 1, 1); }},
        {"another shared material", [](MeshRenderer* r) { r->SetSharedMaterial(Made("Other", Color(0.7f, 0.3f, 0.2f, 1.f))); }},
        {"another mesh", [](MeshRenderer* r) { r->gameObject()->AddComponent<MeshFilter>()->SetPrimitive(PrimitiveType::Sphere); }},
        {"its own mesh edited in place", [](MeshRenderer* r) {
             r->GetComponent<MeshFilter>()->mesh()->vertices[0] += Vector3(0, 1, 0);
         }, true},
        {"lod culled", [](MeshRenderer* r) { r->lodCulled = true; }},
    };
    for (const Case& c : cases) {
        Runtime::Get().Reset();
        MeshRenderer* stays = Box("Stays", {0, 0, 0}, brick);
        // Holder exists so the parent can be moved without touching the other two boxes.
        MeshRenderer* changes = Box("Changes", {2, 0, 0}, brick, GameObject::Create("Holder"));
        MeshRenderer* also = Box("Also", {4, 0, 0}, brick);
        if (c.ownMesh) {
            auto* filter = changes->gameObject()->AddComponent<MeshFilter>();
            filter->SetPrimitive(PrimitiveType::Cube);
            // Asked for before the batches settle, so that the edit later changes a mesh already
            // merged rather than bringing in a new one.
            filter->mesh();
        }
        StaticBatches s(2);
        Settle(s);
        ASSERT_TRUE(s.Contains(changes)) << c.what;
        ASSERT_EQ(BatchOf(s, stays)->members.size(), 3u) << c.what;
        uint64_t rebuilt = s.rebuildCount();

        c.change(changes);
        Frames(1);  // a destroyed object is freed at the end of the frame
        // A single update has to notice the change, or the old merged geometry would be drawn for
        // longer.
        s.Update();
        EXPECT_FALSE(s.Contains(changes)) << c.what;
        const StaticBatches::Batch* left = BatchOf(s, stays);
        ASSERT_NE(left, nullptr) << c.what;
        EXPECT_EQ(left->members.size(), 2u) << c.what;
        EXPECT_EQ(left, BatchOf(s, also)) << c.what;
        EXPECT_EQ(left->mesh->vertices.size(), 2 * Mesh::Primitive(PrimitiveType::Cube)->vertices.size()) << c.what;
        // One change costs exactly one rebuild, and the two that stay are not thrown out and
        // merged afresh.
        EXPECT_EQ(s.rebuildCount(), rebuilt + 1) << c.what;
        EXPECT_TRUE(s.Contains(stays)) << c.what;
    }
}

TEST_F(StaticBatchesTest, OneThatLeftIsDrawnAloneEvenWhenStillAgainAndASharedMaterialThatChangesLetsItsMembersGo) {
    MeshRenderer* a = Box("A", {0, 0, 0}, brick);
    MeshRenderer* b = Box("B", {2, 0, 0}, brick);
    MeshRenderer* c = Box("C", {4, 0, 0}, road);
    StaticBatches s(2);
    Settle(s);
    ASSERT_TRUE(s.Contains(a) && s.Contains(b) && s.Contains(c));

    // Switched off and on again (a lamp): it stays out, drawn on its own.
    a->SetEnabled(false);
    s.Update();
    a->SetEnabled(true);
    // Eight updates are four scans, twice what a new renderer needs to join, so staying out is not
    // mere waiting.
    Settle(s, 8);
    EXPECT_FALSE(s.Contains(a));
    EXPECT_TRUE(s.Contains(b));

    // A shared material that changes takes every renderer of it out; the others stay merged.
    struct Change {
        const char* what;
        std::function<void(Material&)> change;
    };
    // Colours are baked into the merged vertices, and the texture and tiling belong to the whole
    // batch, so none of these can change under a merged member. Fading to 0.5 also makes the
    // material see-through, like the glass that was never merged above.
    const Change changes[] = {
        {"fades", [](Material& m) { m.color.a = 0.5f; }},
        {"recoloured", [](Material& m) { m.color.g = 0.9f; }},
        {"textured", [](Material& m) { m.mainTexture = "Tiles"; }},
        {"tiled", [](Material& m) { m.mainTextureOffset = {0.5f, 0}; }},
    };
    // Each round needs new lamps with a new material, as those of the round before have left and
    // stay out. That is also why the count at the end is 2 again.
    for (const Change& ch : changes) {
        auto lamp = Made("Lamp", Color(1, 0, 0, 1));
        MeshRenderer* l1 = Box("L1", {6, 0, 0}, lamp);
        MeshRenderer* l2 = Box("L2", {8, 0, 0}, lamp);
        Settle(s, 8);
        ASSERT_TRUE(s.Contains(l1) && s.Contains(l2)) << ch.what;
        // An opaque, untextured lamp goes in with b and c, which makes four members until the
        // change.
        ASSERT_EQ(BatchOf(s, l1), BatchOf(s, c)) << ch.what;
        ch.change(*lamp);
        s.Update();
        EXPECT_FALSE(s.Contains(l1)) << ch.what;
        EXPECT_FALSE(s.Contains(l2)) << ch.what;
        EXPECT_TRUE(s.Contains(c)) << ch.what;
        EXPECT_EQ(BatchOf(s, c)->members.size(), 2u) << ch.what << ": b and c";
    }
}

}  // namespace
