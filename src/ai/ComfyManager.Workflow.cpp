/*
 * Writes the node graph of an inpaint job as the JSON that ComfyUI's prompt endpoint takes.
 * BuildInpaintWorkflow opens the outer objects and picks one of two graphs by the model's prefix;
 * both write their nodes in sequence through the one JsonWriter in Graph. Nodes refer to each
 * other by id and output index, so a changed id must be changed in each Link that names it. Both
 * graphs save through node "11", the id ExecuteInpaint polls for.
 */
#include "ai/ComfyManager.h"
#include "core/JsonWriter.h"

namespace zamo {
namespace {

// Node may be called only while the "prompt" object is open in W, and each id only once per graph,
// since the ids become the keys of that object.
struct Graph {
    JsonWriter W;

    // "inputs" first, then "class_type"; classTypeFirst for the nodes the
    // mask-preparation pack defines.
    template <typename Inputs>
    void Node(std::string_view id, std::string_view classType, Inputs inputs, bool classTypeFirst = false) {
        W.Key(id).StartObject();
        if (classTypeFirst) W.Key("class_type").String(classType);
        W.Key("inputs").StartObject();
        // The callback writes straight into the open "inputs" object and must close whatever it
        // opens itself, or the closing calls below would end the wrong level.
        inputs(W);
        W.EndObject();
        if (!classTypeFirst) W.Key("class_type").String(classType);
        W.EndObject();
    }
};

// Writes a reference to another node's output, counted from zero: Link(w, "vae", "4", 2) gives
// "vae": ["4", 2], the third output of node 4.
void Link(JsonWriter& w, std::string_view key, std::string_view node, int output) {
    w.Key(key).StartArray().String(node).Int(output).EndArray();
}

// The graph for a single checkpoint file, whose loader (node 4) supplies the model, the text
// encoder and the VAE as outputs 0, 1 and 2. The sampler takes its latent from node 10 in both
// variants, so inpaintNodes changes only how node 10 gets its pixels and mask.
void Classic(Graph& g, std::string_view prompt, std::string_view negative, std::string_view image,
             std::string_view mask, std::string_view checkpoint, bool inpaintNodes, float denoise, uint64_t seed) {
    g.Node("3", "KSampler", [&](JsonWriter& w) {
        w.Key("seed").UInt(seed).Key("steps").Int(25).Key("cfg").Int(7);
        w.Key("sampler_name").String("dpmpp_2m").Key("scheduler").String("karras").Key("denoise").Float(denoise);
        Link(w, "model", "4", 0);
        Link(w, "positive", "6", 0);
        Link(w, "negative", "7", 0);
        Link(w, "latent_image", "10", 0);
    });
    g.Node("4", "CheckpointLoaderSimple", [&](JsonWriter& w) { w.Key("ckpt_name").String(checkpoint); });
    g.Node("6", "CLIPTextEncode", [&](JsonWriter& w) {
        w.Key("text").String(prompt);
        Link(w, "clip", "4", 1);
    });
    g.Node("7", "CLIPTextEncode", [&](JsonWriter& w) {
        w.Key("text").String(negative);
        Link(w, "clip", "4", 1);
    });
    g.Node("8", "VAEDecode", [&](JsonWriter& w) {
        Link(w, "samples", "3", 0);
        Link(w, "vae", "4", 2);
    });
    g.Node("9", "LoadImage", [&](JsonWriter& w) { w.Key("image").String(image).Key("upload").String("image"); });
    // The mask comes from the red channel, so a greyscale mask image works and its alpha is not
    // used.
    g.Node("12", "LoadImageMask", [&](JsonWriter& w) { w.Key("image").String(mask).Key("channel").String("red"); });
    // Without the extra node pack the original picture is encoded directly, and the encoder itself
    // widens the mask by 8 pixels.
    if (!inpaintNodes) {
        g.Node("10", "VAEEncodeForInpaint", [&](JsonWriter& w) {
            Link(w, "pixels", "9", 0);
            Link(w, "vae", "4", 2);
            Link(w, "mask", "12", 0);
            w.Key("grow_mask_by").Int(8);
        });
    } else {
        // The longer chain runs 12, 15, 16, 17, 10: widen and soften the mask, blur the picture
        // under it, fill the hole, then encode. Nodes 16, 17 and 10 all take the mask from node
        // 15, so they work on the same area.
        g.Node(
            "15", "INPAINT_ExpandMask",
            [&](JsonWriter& w) {
                Link(w, "mask", "12", 0);
                w.Key("grow").Int(6).Key("blur").Int(7);
            },
            true);
        g.Node(
            "16", "INPAINT_MaskedBlur",
            [&](JsonWriter& w) {
                Link(w, "image", "9", 0);
                Link(w, "mask", "15", 0);
                w.Key("blur").Int(7).Key("falloff").Int(0);
            },
            true);
        g.Node(
            "17", "INPAINT_FillMasked",
            [&](JsonWriter& w) {
                Link(w, "image", "16", 0);
                Link(w, "mask", "15", 0);
                w.Key("fill").String("telea");
            },
            true);
        g.Node("10", "VAEEncodeForInpaint", [&](JsonWriter& w) {
            Link(w, "pixels", "17", 0);
            Link(w, "vae", "4", 2);
            Link(w, "mask", "15", 0);
            // No further growth here, because node 15 has already widened the mask by 6.
            w.Key("grow_mask_by").Int(0);
        });
    }
    g.Node("11", "SaveImage", [&](JsonWriter& w) {
        Link(w, "images", "8", 0);
        w.Key("filename_prefix").String("durv_ai");
    });
}

// The graph for a bare diffusion model: the text encoders and the VAE are not part of that file,
// so they are loaded by nodes of their own from the names in flux, in the order first encoder,
// second encoder, VAE.
void Flux(Graph& g, std::string_view prompt, std::string_view negative, std::string_view image, std::string_view mask,
          std::string_view unet, float denoise, const FluxConfig& flux, uint64_t seed) {
    g.Node("1", "UNETLoader",
           [&](JsonWriter& w) { w.Key("unet_name").String(unet).Key("weight_dtype").String("default"); });
    // Named references rather than a structured binding: the lambdas below
    // capture them, which clang before 16 refuses for bindings.
    const std::string& clip1 = flux[0];
    const std::string& clip2 = flux[1];
    const std::string& vae = flux[2];
    // The dual loader needs two different names. With one name empty, or both the same, the single
    // loader takes the one that is set. Both variants use id "2" and output 0, so the text nodes
    // link to it without knowing which was written.
    if (!clip1.empty() && !clip2.empty() && clip1 != clip2) {
        g.Node("2", "DualCLIPLoader", [&](JsonWriter& w) {
            w.Key("clip_name1").String(clip1).Key("clip_name2").String(clip2).Key("type").String("flux");
        });
    } else {
        g.Node("2", "CLIPLoader", [&](JsonWriter& w) {
            w.Key("clip_name").String(clip1.empty() ? clip2 : clip1).Key("type").String("flux");
        });
    }
    g.Node("3", "VAELoader", [&](JsonWriter& w) { w.Key("vae_name").String(vae); });
    g.Node("4", "CLIPTextEncode", [&](JsonWriter& w) {
        w.Key("text").String(prompt);
        Link(w, "clip", "2", 0);
    });
    g.Node("13", "CLIPTextEncode", [&](JsonWriter& w) {
        w.Key("text").String(negative);
        Link(w, "clip", "2", 0);
    });
    g.Node("5", "LoadImage", [&](JsonWriter& w) { w.Key("image").String(image).Key("upload").String("image"); });
    g.Node("6", "LoadImageMask", [&](JsonWriter& w) { w.Key("image").String(mask).Key("channel").String("red"); });
    // Gives three outputs that the nodes below pick by index: the positive conditioning (0), the
    // negative one (1) and the latent with its mask (2).
    g.Node("7", "InpaintModelConditioning", [&](JsonWriter& w) {
        Link(w, "positive", "4", 0);
        Link(w, "negative", "13", 0);
        Link(w, "vae", "3", 0);
        Link(w, "pixels", "5", 0);
        Link(w, "mask", "6", 0);
    });
    // Only the positive conditioning passes through this node; the sampler takes the negative one
    // straight from node 7.
    g.Node("8", "FluxGuidance", [&](JsonWriter& w) {
        Link(w, "conditioning", "7", 0);
        w.Key("guidance").Double(3.5);
    });
    g.Node("9", "KSampler", [&](JsonWriter& w) {
        Link(w, "model", "1", 0);
        Link(w, "positive", "8", 0);
        Link(w, "negative", "7", 1);
        Link(w, "latent_image", "7", 2);
        // At a cfg of 1 the guidance formula reduces to the positive prediction, so the prompt's
        // strength is set by the FluxGuidance node instead.
        w.Key("seed").UInt(seed).Key("steps").Int(20).Key("cfg").Int(1);
        w.Key("sampler_name").String("euler").Key("scheduler").String("simple").Key("denoise").Float(denoise);
    });
    g.Node("10", "VAEDecode", [&](JsonWriter& w) {
        Link(w, "samples", "9", 0);
        Link(w, "vae", "3", 0);
    });
    g.Node("11", "SaveImage", [&](JsonWriter& w) {
        Link(w, "images", "10", 0);
        w.Key("filename_prefix").String("durv_ai");
    });
}

}  // namespace

std::string ComfyManager::BuildInpaintWorkflow(std::string_view prompt, std::string_view negativePrompt,
                                               std::string_view imageName, std::string_view maskName,
                                               std::string_view model, bool hasInpaintNodes, float denoise,
                                               const FluxConfig& fluxConfig, uint64_t seed) {
    Graph g;
    g.W.StartObject().Key("prompt").StartObject();
    // Keeps the seed below 1000000: 1234567 becomes 234567, so seeds that differ by a multiple of
    // a million give the same workflow.
    const uint64_t s = seed % 1000000;
    // FetchAssets adds this prefix to the models of the UNETLoader node. It is cut off again here,
    // because the server knows the file only by its bare name.
    if (model.size() >= 5 && model.starts_with("FLUX:"))
        Flux(g, prompt, negativePrompt, imageName, maskName, model.substr(5), denoise, fluxConfig, s);
    else
        Classic(g, prompt, negativePrompt, imageName, maskName, model, hasInpaintNodes, denoise, s);
    g.W.EndObject().EndObject();
    return g.W.Take();
}

}  // namespace zamo
